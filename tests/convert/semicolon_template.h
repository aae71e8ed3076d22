#pragma once
// The template the converter tests and its benchmark read their input with:
// fields separated by ";" in quotes, account and amount each in one field.
#include "convert/generic_converter.h"

namespace convfix {

inline Szablon sredniki()
{
    Szablon s;
    NowySzablon(s);
    s.SNazwa = "T";
    s.zaznacz("CzySeparator", true);
    s.ustaw("Separator", ";");
    s.ustaw("Cudzyslow", "\"");
    s.zaznacz("CzyRachW1Polu", true);
    s.ustaw("NP_ID", "1");
    s.zaznacz("CzyKwotaW1Polu", true);
    s.ustaw("NP_KO", "2");
    s.ustaw("SEP_KO", ",");
    s.ustaw("NP_NA", "3");
    s.ustaw("NP_TO", "4");
    s.ustaw("RachunekWinien", "03187000060000000012345678");
    return s;
}

} // namespace convfix
