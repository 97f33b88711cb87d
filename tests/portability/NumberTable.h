// The scenario number table: texts read and written by frame/NumberText.h
// and by the towers' scenario lines, printed member by member (each double's
// bits) with the text written back, so that the outputs of one build and
// another can be compared line for line (the Linux build's and the Windows
// build's on msvcrt.dll under Wine: windows/tests/number_table_check.sh).
#ifndef ZELMAR_TESTS_NUMBERTABLE_H
#define ZELMAR_TESTS_NUMBERTABLE_H

// Prints the table with printf; answers the number of lines printed.
int PrintNumberTable();

// Its parts: the mobile tower's lines (a unit of their own, as the towers'
// types share names), and a double printed as " name=<its bits in hex>".
int PrintMobileTable();
void PrintBits(const char *name, double d);

#endif
