// Resource ids of the main tower module: dialog templates and their controls.
// Shared by the resource scripts and the code; several pages reuse a number
// for different controls, so each dialog has its own names.
#ifndef ZELMAR_RESOURCE_H
#define ZELMAR_RESOURCE_H

// Dialog templates
#define IDD_CONTROLS 166       // control dialog
#define IDD_EDITOR_MAIN 174    // scenario editor page "Main tower"
#define IDD_EDITOR_MOBILE 175  // scenario editor page "Mobile tower"

// Control dialog (166)
#define IDC_P1_OPEN 1007
#define IDC_P1_CLOSE 1009
#define IDC_P2_OPEN 1011
#define IDC_P2_CLOSE 1012
#define IDC_P3_OPEN 1022
#define IDC_P3_CLOSE 1020
#define IDC_RAIL_SERVICE 1021
#define IDC_RAIL_ROCKET_SETTING 1023
#define IDC_RAIL_LAUNCH 1019
#define IDC_RAIL_FARTHEST 1024
#define IDC_RAIL_MOVE 1025
#define IDC_MT_OPEN 1005
#define IDC_MT_CLOSE 1002

// Scenario editor page "Main tower" (174)
#define IDC_MAIN_DONE 1003
#define IDC_MAIN_VERSION 1004
#define IDC_MAIN_TITLE 1006
#define IDC_MAIN_P1_CLOSE 1009
#define IDC_MAIN_P1_OPEN 1007
#define IDC_MAIN_P2_CLOSE 1012
#define IDC_MAIN_P2_OPEN 1011
#define IDC_MAIN_P3_CLOSE 1020
#define IDC_MAIN_P3_OPEN 1022
#define IDC_MAIN_ELEVATION 1014
#define IDC_MAIN_SPIN_TENTH 1016  // steps of 0.1 m
#define IDC_MAIN_SPIN_ONE 1018    // steps of 1 m
#define IDC_MAIN_APPLY 1001
#define IDC_MAIN_LIGHTS 1002

// Scenario editor page "Mobile tower" (175)
#define IDC_MOBILE_DONE 1003
#define IDC_MOBILE_TITLE 1006
#define IDC_MOBILE_CLOSE 1002
#define IDC_MOBILE_OPEN 1005
#define IDC_MOBILE_APPLY 1008
#define IDC_MOBILE_SERVICE 1010
#define IDC_MOBILE_ROCKET_SETTING 1013
#define IDC_MOBILE_LAUNCH 1015
#define IDC_MOBILE_FARTHEST 1017

#endif
