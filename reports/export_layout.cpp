/*
 * Builds in code the band layout of the export report, and draws the logo shown in it. The TForm12
 * constructor creates the report object, then each band from top to bottom with its labels, fields
 * and shapes, using small lambdas over Dodaj. Last, it adds a detail link that ties the detail
 * band to its group header and footer. Fields are only placed and named here;
 * WypelnijRaportEksportu gives them their text by name, and hidden fields only carry values.
 * LogoRaportu paints the logo on its first call and returns that image from then on.
 */
#include "reports/export_layout.h"

#include <QPainter>

namespace {

const CzcionkaProj kRg9{QStringLiteral("Velorn Rg"), 9, false};
const CzcionkaProj kRg9B{QStringLiteral("Velorn Rg"), 9, true};
const CzcionkaProj kRg11{QStringLiteral("Velorn Rg"), 11, false};
const CzcionkaProj kRg12{QStringLiteral("Velorn Rg"), 12, false};
const CzcionkaProj kBd11{QStringLiteral("Velorn Bd"), 11, true};
const CzcionkaProj kBd12{QStringLiteral("Velorn Bd"), 12, true};
const CzcionkaProj kCourier11{QStringLiteral("Courier New"), 11, false};

void ukryj(tAlControl& c)
{
    // Clears both flags, so the control is left out of the printed page and the preview alike.
    c.visible = false;
    c.VisibleInPreview = false;
}

} // namespace

QImage LogoRaportu()
{
    // A function-level static is initialised once, even across threads, so the painting below runs
    // only on the first call.
    static const QImage logo = [] {
        QImage i(769, 682, QImage::Format_RGB888);
        i.fill(Qt::white);
        QPainter p(&i);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(227, 25, 47));
        // The 600-pixel circle is centred across the width: 84 + 300 = 384, which is about 769 /
        // 2.
        p.drawEllipse(QRect(84, 40, 600, 600));
        p.setBrush(Qt::white);
        // The points pair up symmetrically about x = 384 (234 and 534, 334 and 434, 344 and 424),
        // so the polygon sits centred on the circle.
        const QPoint v[] = {{234, 190}, {334, 190}, {384, 420}, {434, 190}, {534, 190}, {424, 500}, {344, 500}};
        p.drawPolygon(v, 7);
        return i;
    }();
    return logo;
}

TForm12::TForm12()
{
    TAlReport& r = Dodaj<TAlReport>(*this, "AlReport1");
    r.Orientation = Orientacja::poPortrait;
    r.Papersize = alr_A4;
    r.SetLeftMarginMM(0);
    r.SetRightMarginMM(0);
    r.ReportTitle = "Wydruk z programu Wirgo";
    AlReport1 = &r;

    // Every helper forwards to Dodaj with the form or a band as parent; fields and labels start at
    // 100 by 16 and are resized by the caller where needed.
    auto pas = [this](const char* n, tAlBandType t, int top, int h) -> tAlBand& {
        return Dodaj<tAlBand>(*this, n, t, top, h);
    };
    auto pole = [this](tAlBand& b, const char* n, int x, int y, const CzcionkaProj& f) -> TAlField& {
        auto& p = Dodaj<TAlField>(b, n, x, y, 100, 16);
        p.Font = f;
        return p;
    };
    auto etykieta
        = [this](tAlBand& b, const char* n, int x, int y, const CzcionkaProj& f, const char* tekst) -> TAlLabel& {
        auto& l = Dodaj<TAlLabel>(b, n, x, y, 100, 16);
        l.Font = f;
        l.Caption = tekst;
        return l;
    };
    auto ksztalt = [this](tAlBand& b, const char* n, int x, int y, int w, int h) -> TAlShape& {
        return Dodaj<TAlShape>(b, n, x, y, w, h);
    };

    // Page headers: only hidden controls, they reserve room at the top.
    tAlBand& b8 = pas("tAlBand8", alr_PageHeader, -116, 65);
    // b8 shows on the first page only and b1 on the others, and both carry the same hidden rule
    // and MD5 field. Each band's top is the previous top plus its height: -116 + 65 = -51, -51 +
    // 65 = 14, and so on down to the page footer at 381 + 97 = 478.
    b8.SetFirstPageHeaderOnly(true);
    ukryj(ksztalt(b8, "AlShape6", 40, 56, 689, 1));
    // liczba_MD51 gets the same MD5 as liczba_MD5; the two differ only in which page-header band
    // holds them.
    auto& md51 = pole(b8, "liczba_MD51", 655, 40, kCourier11);
    md51.Width = 70;
    md51.Height = 14;
    md51.Alignment = taRightJustify;
    ukryj(md51);
    tAlBand& b1 = pas("tAlBand1", alr_PageHeader, -51, 65);
    b1.SetNotFirstPageHeader(true);
    ukryj(ksztalt(b1, "AlShape1", 40, 56, 689, 1));
    auto& md5 = pole(b1, "liczba_MD5", 655, 40, kCourier11);
    md5.Width = 70;
    md5.Height = 14;
    md5.Alignment = taRightJustify;
    ukryj(md5);

    // Title.
    tAlBand& b2 = pas("tAlBand2", alr_Title, 14, 217);
    b2.Color = Qt::white;
    etykieta(b2, "AlLabel1", 95, 25, kRg9, "Raport dla pliku o nazwie oryginalnej:");
    // A hidden system date; the printed date comes from data_druku, which is filled as text.
    auto& data = Dodaj<TAlSysField>(b2, "Data", 151, 28, alr_Date);
    data.Font = kRg12;
    ukryj(data);
    pole(b2, "opis_plik", 95, 37, kRg9B);
    pole(b2, "opis_plik1", 95, 48, kRg9B);
    etykieta(b2, "AlLabel2", 95, 59, kRg9, "Data wydruku:");
    pole(b2, "data_druku", 156, 59, kRg9B);
    ksztalt(b2, "AlShape4", 40, 98, 467, 0).Pen.szerokosc = 2;
    auto& tytul = pole(b2, "tytul", 95, 102, kBd12);
    // 95 + 421 = 516 keeps the title just left of the logo at x 522, and with AutoSize off the
    // width stays fixed.
    tytul.Width = 421;
    tytul.Height = 22;
    tytul.AutoSize = false;
    ksztalt(b2, "AlShape3", 95, 121, 378, 3);
    pole(b2, "AlField1", 95, 179, kRg11);
    pole(b2, "AlField2", 95, 191, kRg11);
    pole(b2, "AlField3", 95, 203, kRg11);
    // Stretch scales the 769 by 682 image into this 111 by 97 box.
    auto& logo = Dodaj<tAlImage>(b2, "tAlImage1", 522, 6, 111, 97);
    logo.Stretch = true;
    logo.Picture = LogoRaportu();

    // Group header: one per own account.
    tAlBand& b9 = pas("tAlBand9", alr_GroupHeader, 231, 46);
    pole(b9, "AlField4", 95, 6, kRg11);
    pole(b9, "rachh_", 191, 6, kBd11);
    // The group and detail rules span from x 95 to 729 (95 + 634).
    ksztalt(b9, "AlShape5", 95, 21, 634, 2);
    pole(b9, "AlField5", 95, 29, kRg11);

    // Detail: one row per order.
    tAlBand& b3 = pas("tAlBand3", alr_Detail, 277, 64);
    b3.Color = Qt::white;
    pole(b3, "l_porz", 95, 3, kRg11);
    pole(b3, "rach_prac", 129, 3, kRg11);
    // Right-justified, ending where the rules end (729).
    auto& kwota = pole(b3, "kwota", 701, 3, kRg11);
    kwota.Width = 28;
    kwota.Alignment = taRightJustify;
    // Holds the multi-line order text; 560 by 44 with word wrap and no AutoSize keeps it inside
    // the 64-high band, above the rule at y 63.
    auto& nazwisko = pole(b3, "nazwisko", 129, 17, kRg9);
    nazwisko.Width = 560;
    nazwisko.Height = 44;
    nazwisko.AutoSize = false;
    nazwisko.WordWrap = true;
    ksztalt(b3, "AlShape2", 95, 63, 634, 1);
    // Hidden carriers: idd_rach is the grouping key, and the rest are placed but never shown.
    for (const auto& [n, x, y] : {std::tuple{"idd_rach", 736, 16},
                                  {"rach", 408, 3},
                                  {"rachh", 464, 3},
                                  {"suma_wsz", 728, 32},
                                  {"suma_wszz", 728, 48},
                                  {"tytul_op", 72, 48},
                                  {"zus", 50, 52},
                                  {"nazwisko1", 72, 32}})
        ukryj(pole(b3, n, x, y, kRg11));

    // Group footer: the account's sum.
    tAlBand& b10 = pas("tAlBand10", alr_GroupFooter, 341, 40);
    // Only the preview flag is cleared, so this rule still prints.
    ksztalt(b10, "AlShape8", 95, 0, 634, 2).VisibleInPreview = false;
    auto& suma = etykieta(b10, "AlLabel8", 95, 6, kBd11, "Suma");
    suma.Width = 40;
    suma.AutoSize = false;
    // 675 + 54 = 729, the same right edge as the order amounts (701 + 28) and the page number (703
    // + 26).
    auto& sumaWsz = pole(b10, "suma_wsz_", 675, 8, kRg11);
    sumaWsz.Width = 54;
    sumaWsz.Alignment = taRightJustify;
    ukryj(ksztalt(b10, "AlShape7", 95, 32, 634, 1));

    // Report footer: room after the last group.
    tAlBand& b4 = pas("tAlBand4", alr_ReportFooter, 381, 97);
    auto& kropki = etykieta(b4, "AlLabel4", 440, 30, kRg9, "........................................");
    kropki.Alignment = taCenter;
    ukryj(kropki);
    auto& podpis = etykieta(b4, "AlLabel3", 440, 48, kRg9, "Podpis osoby upowa\xBFnionej");
    podpis.Alignment = taCenter;
    ukryj(podpis);

    // Page footer.
    tAlBand& b5 = pas("tAlBand5", alr_PageFooter, 478, 41);
    pole(b5, "WerStopka", 95, 0, kRg9);
    etykieta(b5, "AlLabel6", 680, 0, kRg9, "Strona");
    auto& strona = Dodaj<TAlSysField>(b5, "Strona", 703, 0, alr_PageNum);
    strona.Width = 26;
    strona.Height = 16;
    strona.Font = kRg9;
    strona.Alignment = taRightJustify;

    // Makes tAlBand3 the repeated band, with b9 above and b10 below each group. The key is the
    // hidden idd_rach field, which WypelnijRaportEksportu sets to the own account's number for
    // every order of a block.
    AlDetailLink1 = &Dodaj<TAlDetailLink>(*this, "AlDetailLink1");
    AlDetailLink1->SetGroupBand(&b3);
    AlDetailLink1->DataSource = ZnajdzPole("idd_rach");
    AlDetailLink1->GroupHeader = &b9;
    AlDetailLink1->GroupFooter = &b10;
}

std::unique_ptr<TForm12> UtworzTForm12()
{
    // Each call returns a new layout, owned by the caller.
    return std::make_unique<TForm12>();
}
