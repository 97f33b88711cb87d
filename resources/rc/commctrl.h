/* The common-control constants that the resource scripts use (see windows.h
   beside this file). */
#ifndef ZELMAR_RC_COMMCTRL_H
#define ZELMAR_RC_COMMCTRL_H

#define UPDOWN_CLASS "msctls_updown32"
#define UDS_ARROWKEYS 0x0020

#endif
