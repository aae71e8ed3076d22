// Placeholders until the program's start-up (main_window_startup.cpp) is in.
#include "windows/main_window.h"

#if !__has_include("windows/main_window_startup.h")
void TForm1::FormCreate() { }
void TForm1::FormShow() { }
bool TForm1::FormCloseQuery()
{
    return true;
}
void TForm1::FormClose() { }
void TForm1::FormDestroy() { }
#endif
