#pragma once
// The program's windows, each created once by the program block and living
// until the end (the report layout excepted). Windows reach each other
// through here, as they reached each other's globals before.
#include <QPointer>

class TForm1; // main window
class TForm2; // order entry
class TForm3; // yes/no question
class TForm4; // settings
class TForm5; // about
class TForm6; // progress
class TForm7; // change password
class TForm8; // login
class TForm9; // export wizard
class TForm10; // report window
class TForm11; // splash
class TForm14; // templates
class TForm15; // update
class TForm16; // start window
class TForm17; // information after signing
class TForm18; // conversion result
class TForm19; // file chooser
class TForm20; // file preview
class TForm21; // counterparties
class TForm22; // code-page choice

struct Forms
{
    QPointer<TForm1> Form1;
    QPointer<TForm2> Form2;
    QPointer<TForm3> Form3;
    QPointer<TForm4> Form4;
    QPointer<TForm5> Form5;
    QPointer<TForm6> Form6;
    QPointer<TForm7> Form7;
    QPointer<TForm8> Form8;
    QPointer<TForm9> Form9;
    QPointer<TForm10> Form10;
    QPointer<TForm11> Form11;
    QPointer<TForm14> Form14;
    QPointer<TForm15> Form15;
    QPointer<TForm16> Form16;
    QPointer<TForm17> Form17;
    QPointer<TForm18> Form18;
    QPointer<TForm19> Form19;
    QPointer<TForm20> Form20;
    QPointer<TForm21> Form21;
    QPointer<TForm22> Form22;
};

// The one set of windows; pointers are null until a window is created.
Forms& forms();
