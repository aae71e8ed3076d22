#pragma once
// TForm12, the layout of the export report: page headers that only reserve
// room, the title block with the payer and the logo, one group per own
// account (captions and account, one row per order, "Suma"), and the page
// footer with the page number.
#include "reports/alrep.h"

#include <memory>

class TForm12 : public TAlReportForm
{
public:
    TForm12();
    TAlReport* AlReport1 = nullptr;
    TAlDetailLink* AlDetailLink1 = nullptr;
};

// A fresh layout, as each report of a built file needs.
std::unique_ptr<TForm12> UtworzTForm12();

// The logo printed in the title block (769 by 682, 24 bits).
QImage LogoRaportu();
