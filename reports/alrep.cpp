/*
 * A report engine over a form that owns its components: bands, controls, detail links and the
 * report. TAlReport::Uruchom binds an output device, resets every field to its first value, and
 * runs Execute. Execute sorts the bands by Top, files them by type, ties detail headers and
 * footers to their detail band through Tag, and prints titles, details, report footers and the
 * last page footers. PrintBand handles page breaks, group headers and footers through the band's
 * TAlDetailLink, several columns, and stepping each field through its Values. PrintBandAt places
 * the controls in device pixels according to the band's ClipMode. A field named with trailing
 * underscores mirrors the field of the bare name.
 */
#include "reports/alrep.h"

#include "platform/clock.h"
#include "platform/codepage.h"
#include "platform/pl_locale.h"
#include "reports/units.h"

#include <algorithm>

// Printed by a field that has values but none at the requested index, and by a field with no
// values and no mirror.
const char* const NoValueText = "~";

namespace {

// Changes only ASCII a–z. Name lookups therefore ignore case for Latin letters but not for Polish
// letters.
std::string duze(std::string s)
{
    for (char& c : s)
        if (c >= 'a' && c <= 'z')
            c = char(c - 'a' + 'A');
    return s;
}

bool takieSame(const std::string& a, const std::string& b)
{
    return duze(a) == duze(b);
}

// Paper width in millimetres, portrait.
int szerokoscPapieru(tPapersize p)
{
    switch (p) {
    case alr_A4:
        return 210;
    case alr_A5:
        return 148;
    case alr_Legal:
    case alr_Letter:
        return 215;
    }
    // An unknown paper size counts as A4 width.
    return 210;
}

QColor kolorProjektu(tAlBandType t)
{
    // The design colour of a band type. SetBandType gives it to every band that is not a Detail
    // band.
    switch (t) {
    case alr_Title:
    case alr_ReportFooter:
        return QColor(128, 255, 255);
    case alr_PageHeader:
    case alr_PageFooter:
        return QColor(255, 128, 128);
    case alr_DetailHeader:
    case alr_DetailFooter:
        return QColor(255, 255, 128);
    case alr_Detail:
        return QColor(255, 255, 255);
    case alr_NewPage:
        return QColor(0, 0, 0);
    case alr_GroupHeader:
    case alr_GroupFooter:
        return QColor(128, 255, 128);
    }
    return Qt::white;
}

// Text of the layout for drawing: line ends as Qt breaks them.
QString doRysowania(const std::string& s)
{
    QString q = cp::q(s);
    // CRLF is replaced first, so it becomes one line break and not two.
    q.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    q.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return q;
}

} // namespace

// ---- bands ----

tAlBand::tAlBand(TAlReportForm& owner, std::string name, tAlBandType typ, int top, int height)
    : AlComponent(owner)
    , Top(top)
    , Height(height)
{
    m_name = std::move(name);
    // Goes through SetBandType, so a non-detail band gets its single column and design colour from
    // the start.
    SetBandType(typ);
}

void tAlBand::SetBandType(tAlBandType t)
{
    m_typ = t;
    // Only Detail bands keep several columns and their own colour. Any other type is forced to one
    // column with width 0.
    if (t != alr_Detail) {
        m_kolumny = 1;
        m_szerKolumny = 0;
        Color = kolorProjektu(t);
    }
}

void tAlBand::SetColumns(int n)
{
    // Counts below 1 are ignored. A new count clears the column width, so SetColWidthMM has to
    // follow SetColumns.
    if (n < 1)
        return;
    m_kolumny = n;
    m_szerKolumny = 0;
}

void tAlBand::SetColWidthMM(int mm)
{
    // Widths below 1 mm are ignored and keep the old width.
    if (mm >= 1)
        m_szerKolumny = mm;
}

void tAlBand::SetFirstPageHeaderOnly(bool v)
{
    m_tylkoPierwsza = v;
    // The two header flags exclude each other. Setting one clears the other, and clearing one
    // leaves the other unchanged.
    if (v)
        m_bezPierwszej = false;
}

void tAlBand::SetNotFirstPageHeader(bool v)
{
    m_bezPierwszej = v;
    if (v)
        m_tylkoPierwsza = false;
}

QStringList RodzinyCzcionki(const QString& rodzina)
{
    // The layout's slots were measured in a narrow face: a face of Arial's
    // width runs the labels into their values. Liberation Sans Narrow (the
    // fonts-liberation package) stands in when the corporate face is absent.
    return {rodzina, QStringLiteral("Liberation Sans Narrow")};
}

// ---- controls ----

tAlControl::tAlControl(tAlBand& band, const std::string& name, int left, int top, int width, int height)
    : AlComponent(band.Owner())
    , Left(left)
    , Top(top)
    , Width(width)
    , Height(height)
    , m_band(band)
{
    // The name is made unique first. The control is then added to its band's Controls, whose order
    // is the order PrintBandAt prints in.
    SetName(name);
    band.Controls.push_back(this);
}

void tAlControl::SetName(const std::string& name)
{
    std::string n = name;
    // Underscores are appended until no other component of the form has the name, ignoring ASCII
    // case. If "Kwota" is taken, the name becomes "Kwota_". The mirror name is the result without
    // its trailing underscores, "Kwota", and that is the field lustro looks up.
    for (;;) {
        const AlComponent* inny = m_owner.Znajdz(n);
        if (!inny || inny == this)
            break;
        n += '_';
    }
    m_name = n;
    while (!n.empty() && n.back() == '_')
        n.pop_back();
    m_mirror = n;
}

void tAlControl::Print(UrzadzenieWyjscia& d, const Prost& r)
{
    // Drukuje decides from preview or print mode whether the control prints at all.
    if (Drukuje(d.PreviewMode()))
        PrintContent(d, r, GetPrintText());
}

TAlLabel::TAlLabel(tAlBand& band, const std::string& name, int left, int top, int width, int height)
    : tAlControl(band, name, left, top, width, height)
{
}

QFont TAlLabel::Czcionka(const MetrykiStrony& m) const
{
    QFont f;
    f.setFamilies(RodzinyCzcionki(Font.rodzina));
    // Scales the design pixel size to the device: Font.piksele × ResolutionY / kEkranDpi, rounded
    // to the nearest whole by the doubled numerator plus kEkranDpi. The result is never below 1.
    f.setPixelSize(
        std::max(1, int((int64_t(Font.piksele) * m.ResolutionY * 2 + units::kEkranDpi) / (2 * units::kEkranDpi))));
    f.setBold(Font.pogrubiona);
    return f;
}

int TAlLabel::FlagiTekstu() const
{
    // Always top-aligned with tabs expanded. Wrapping depends on WordWrap, and horizontal
    // alignment comes from Alignment.
    int f = Qt::AlignTop | Qt::TextExpandTabs;
    if (WordWrap)
        f |= Qt::TextWordWrap;
    switch (Alignment) {
    case taLeftJustify:
        f |= Qt::AlignLeft;
        break;
    case taRightJustify:
        f |= Qt::AlignRight;
        break;
    case taCenter:
        f |= Qt::AlignHCenter;
        break;
    }
    return f;
}

Prost TAlLabel::Dopasuj(UrzadzenieWyjscia& d, const Prost& r)
{
    // Without AutoSize the label keeps its design rectangle.
    if (!AutoSize)
        return r;
    QString t = doRysowania(GetPrintText());
    // An empty text is measured as one space, so the label keeps the height of one line.
    if (t.isEmpty())
        t = QStringLiteral(" ");
    const QSize s = d.Canvas().measure(t, Czcionka(d.Metryki()), r.szerokosc(), r.wysokosc(), FlagiTekstu());
    Prost w = r;
    // A right-justified label keeps its right edge and moves its left; any other keeps its left
    // edge. The height is always measured down from the top.
    if (Alignment == taRightJustify) {
        w.l = r.r - s.width();
    } else {
        w.r = r.l + s.width();
    }
    w.b = r.t + s.height();
    return w;
}

void TAlLabel::PrintContent(UrzadzenieWyjscia& d, const Prost& r, const std::string& text)
{
    ReportCanvas& c = d.Canvas();
    // A non-transparent label is filled with its colour before the text is drawn.
    if (!Transparent)
        c.fillRect(r, Color);
    c.text(r, FlagiTekstu(), Czcionka(d.Metryki()), doRysowania(text));
}

TAlField* TAlField::lustro() const
{
    // Only a name ending in an underscore has a mirror. It is the field found under the stripped
    // name, never this field itself.
    if (m_name.empty() || m_name.back() != '_')
        return nullptr;
    TAlField* f = m_owner.ZnajdzPole(m_mirror);
    return f == this ? nullptr : f;
}

std::string TAlField::GetPrintText()
{
    // The value at ValueIndex. Past the end, a single value repeats for every record and more than
    // one gives "~". With no values, the mirror's text is used, or "~".
    if (!Values.empty()) {
        if (ValueIndex < Values.size())
            return Values[ValueIndex];
        if (Values.size() == 1)
            return Values[0];
        return NoValueText;
    }
    if (TAlField* f = lustro())
        return f->GetPrintText();
    return NoValueText;
}

std::string TAlField::GetNextText()
{
    // The same as GetPrintText one index ahead, which GroupChanged uses to look ahead. With no
    // values and no mirror it returns Caption, not "~".
    if (!Values.empty()) {
        if (ValueIndex + 1 < Values.size())
            return Values[ValueIndex + 1];
        if (Values.size() == 1)
            return Values[0];
        return NoValueText;
    }
    if (TAlField* f = lustro())
        return f->GetNextText();
    return Caption;
}

bool TAlField::NextValue()
{
    // With fewer than two values the field never advances and never keeps a band going. Three
    // values: index 0→1 true, 1→2 true, 2→3 false. The index then stays at 3.
    if (Values.size() < 2)
        return false;
    if (ValueIndex < Values.size())
        ++ValueIndex;
    return ValueIndex < Values.size();
}

bool TAlField::MaNastepna() const
{
    // True while a value follows the current one; NextValue would then return true.
    return Values.size() >= 2 && ValueIndex + 1 < Values.size();
}

TAlSysField::TAlSysField(tAlBand& band, const std::string& name, int left, int top, tAlSysDataType typ)
    : TAlLabel(band, name, left, top)
{
    SetDataType(typ);
}

void TAlSysField::SetDataType(tAlSysDataType t)
{
    // Indexed by the type's value, so the caption shown in design follows the enum's order.
    static const char* const napisy[]
        = {"#hh:mm:ss#", "#tt.mm.jjjj#", "#tt.mm.jjjj hh:mm:ss#", "#Page", "#Counter", "#Count", "#Formname#"};
    m_typ = t;
    Caption = napisy[t];
}

bool TAlSysField::NextValue()
{
    // Counts the records the band went through, but never asks for another record itself.
    ++Counter;
    return false;
}

std::string TAlSysField::GetPrintText()
{
    const QDateTime teraz = clk::now();
    switch (m_typ) {
    case alr_Time:
        return pl::formatTime(teraz.time());
    case alr_Date:
        return pl::formatDate(teraz.date());
    case alr_DateTime:
        return pl::formatDate(teraz.date()) + " " + pl::formatTime(teraz.time());
    case alr_PageNum: {
        // The page number comes from the device of the form's report. It is 0 when the form has no
        // report or no device is bound.
        const UrzadzenieWyjscia* d = FindAlReport(m_owner) ? FindAlReport(m_owner)->Urzadzenie() : nullptr;
        return std::to_string(d ? d->PageNumber() : 0);
    }
    case alr_Counter:
        // Counter starts at zero, so the first record shows 1.
        return std::to_string(Counter + 1);
    case alr_Count:
        return "E";
    case alr_Formname:
        return Caption;
    }
    return Caption;
}

TAlShape::TAlShape(tAlBand& band, const std::string& name, int left, int top, int width, int height)
    : tAlControl(band, name, left, top, width, height)
{
}

void TAlShape::PrintContent(UrzadzenieWyjscia& d, const Prost& r, const std::string&)
{
    ReportCanvas& c = d.Canvas();
    Pioro p = Pen;
    // A zero or negative pen width is drawn as 1.
    p.szerokosc = std::max(1, p.szerokosc);
    const int w = r.szerokosc(), h = r.wysokosc();
    const int s = std::min(w, h);
    Prost k = r;
    // Square kinds use the largest centred square. In a 100×40 rectangle, s is 40 and the square
    // starts 30 pixels in from the left.
    if (Shape == stSquare || Shape == stRoundSquare || Shape == stCircle) {
        k.l = r.l + (w - s) / 2;
        k.t = r.t + (h - s) / 2;
        k.r = k.l + s;
        k.b = k.t + s;
    }
    switch (Shape) {
    case stRectangle:
    case stSquare:
        // A rectangle at most one pixel wide is drawn as a vertical line, and one at most one
        // pixel high as a horizontal line.
        if (k.szerokosc() <= 1 || k.wysokosc() <= 1) {
            if (k.szerokosc() <= 1)
                c.line(k.l, k.t, k.l, k.b, p);
            else
                c.line(k.l, k.t, k.r, k.t, p);
        } else {
            c.rect(k, p, Brush);
        }
        break;
    case stRoundRect:
    case stRoundSquare:
        // The corner radius is a quarter of the shorter side of the square or rectangle.
        c.roundRect(k, s / 4, s / 4, p, Brush);
        break;
    case stEllipse:
    case stCircle:
        c.ellipse(k, p, Brush);
        break;
    }
}

tAlImage::tAlImage(tAlBand& band, const std::string& name, int left, int top, int width, int height)
    : tAlControl(band, name, left, top, width, height)
{
}

void tAlImage::PrintContent(UrzadzenieWyjscia& d, const Prost& r, const std::string&)
{
    ReportCanvas& c = d.Canvas();
    // With no picture, a dashed outline marks the control's place.
    if (Picture.isNull()) {
        c.rect(r, Pioro{1, Qt::black, Qt::DashDotLine}, Pedzel{false, {}});
        return;
    }
    // A stretched picture, or one exactly the control's size, is scaled straight into the
    // rectangle.
    if (Stretch || (Picture.width() == Width && Picture.height() == Height)) {
        c.image(r, Picture);
        return;
    }
    // The picture keeps its on-screen proportion to the control.
    QImage praca(std::max(1, Width), std::max(1, Height), QImage::Format_RGB32);
    praca.fill(Qt::white);
    // Otherwise the picture is copied at its own pixels onto a white image of the control's size,
    // either centred or at the top left. Pixels outside are dropped by valid(), and the whole
    // image is then scaled into the rectangle. An 80-pixel picture centred in 100 starts at 10; a
    // 120-pixel one starts at -10 and loses 10 columns on each side.
    const int x = Center ? (Width - Picture.width()) / 2 : 0;
    const int y = Center ? (Height - Picture.height()) / 2 : 0;
    for (int j = 0; j < Picture.height(); ++j)
        for (int i = 0; i < Picture.width(); ++i)
            if (praca.valid(x + i, y + j))
                praca.setPixel(x + i, y + j, Picture.pixel(i, j));
    c.image(r, praca);
}

// ---- group link ----

TAlDetailLink::TAlDetailLink(TAlReportForm& owner, std::string name)
    : AlComponent(owner)
{
    m_name = std::move(name);
}

void TAlDetailLink::SetGroupBand(tAlBand* b)
{
    // The old band is unlinked only if it still points to this link. The new band points back to
    // it.
    if (m_grupa && m_grupa->DetailLink == this)
        m_grupa->DetailLink = nullptr;
    m_grupa = b;
    if (b)
        b->DetailLink = this;
}

bool TAlDetailLink::GroupChanged(int mode)
{
    if (!DataSource)
        return false;
    // Mode 1 only looks ahead: it is true when a key is held and the next value differs, and it
    // changes nothing. Any other mode reads the current value and stores it. Keys A, A, B give
    // true, false, true, since an empty stored key counts as the start of a group.
    if (mode == 1)
        return !LastKey.empty() && LastKey != DataSource->GetNextText();
    const std::string k = DataSource->GetPrintText();
    const bool zmiana = LastKey.empty() || LastKey != k;
    LastKey = k;
    return zmiana;
}

bool TAlDetailLink::ZacznieGrupe() const
{
    // The mode-0 test of GroupChanged without storing the key. PrintBand uses it to reserve room
    // for the group header.
    return DataSource && (LastKey.empty() || LastKey != DataSource->GetPrintText());
}

// ---- report ----

TAlReport::TAlReport(TAlReportForm& owner, std::string name)
    : AlComponent(owner)
{
    m_name = std::move(name);
}

void TAlReport::SetLeftMarginMM(int mm)
{
    // A margin is accepted from 0 up to one less than the paper width, 0–209 on A4. Anything else
    // is ignored, so Papersize has to be set first.
    if (mm >= 0 && mm < szerokoscPapieru(Papersize))
        m_lewy = mm;
}

void TAlReport::SetRightMarginMM(int mm)
{
    if (mm >= 0 && mm < szerokoscPapieru(Papersize))
        m_prawy = mm;
}

void TAlReport::AddNamedValue(const std::string& fieldName, const std::string& value)
{
    // The value is appended to the field found by name, ignoring ASCII case. A name with no field
    // is ignored.
    if (TAlField* f = m_owner.ZnajdzPole(fieldName))
        f->Values.push_back(value);
}

void TAlReport::ResetFields()
{
    // Every field is brought back to its first value before a run.
    for (const auto& c : m_owner.Components())
        if (auto* f = dynamic_cast<TAlField*>(c.get()))
            f->FirstValue();
}

void TAlReport::Print(TAlPrinter& d)
{
    d.SetPreviewMode(false);
    d.SetOrientation(Orientation);
    d.SetTitle(ReportTitle);
    Uruchom(d);
}

void TAlReport::Preview(TAlPrinter& d, tPages& strony)
{
    d.SetPreviewMode(true);
    d.SetOrientation(Orientation);
    // The preview pages are lent for the run only and taken back on success and on an exception
    // alike.
    d.PozyczStrony(&strony);
    try {
        Uruchom(d);
    } catch (...) {
        d.PozyczStrony(nullptr);
        throw;
    }
    d.PozyczStrony(nullptr);
}

void TAlReport::Uruchom(UrzadzenieWyjscia& d)
{
    // Each link forgets its key, so the first record of a run opens a group again.
    for (const auto& c : m_owner.Components())
        if (auto* l = dynamic_cast<TAlDetailLink*>(c.get()))
            l->LastKey.clear();
    // m_d is valid only during the run; pionowo, poziomo and every printing method read it. On an
    // exception the document is aborted and m_d cleared before the rethrow.
    m_d = &d;
    try {
        d.BeginDoc();
        ResetFields();
        Execute();
        d.EndDoc();
    } catch (...) {
        d.AbortDoc();
        m_d = nullptr;
        throw;
    }
    m_d = nullptr;
}

int TAlReport::pionowo(int px) const
{
    return units::piksele(m_d->Metryki().ResolutionY, px);
}

int TAlReport::poziomo(int px) const
{
    return units::piksele(m_d->Metryki().ResolutionX, px);
}

void TAlReport::Execute()
{
    std::vector<tAlBand*> pasy;
    for (const auto& c : m_owner.Components())
        if (auto* b = dynamic_cast<tAlBand*>(c.get()))
            pasy.push_back(b);
    // A stable sort keeps the form's order among bands with equal Top.
    std::stable_sort(pasy.begin(), pasy.end(), [](const tAlBand* a, const tAlBand* b) { return a->Top < b->Top; });

    TitleBands.clear();
    PageHeaderBands.clear();
    DetailHeaderBands.clear();
    DetailBands.clear();
    DetailFooterBands.clear();
    PageFooterBands.clear();
    ReportFooterBands.clear();
    // Tag links bands by a group number: the 1-based position of a detail header, or of a detail
    // band without a header just before it. A sorted header, detail and footer at 1, 2, 3 all get
    // Tag 1, and a lone detail at 5 gets Tag 5. A footer not directly after a detail gets no Tag
    // here.
    int biezacy = 0;
    const tAlBand* poprzedni = nullptr;
    int p = 0;
    for (tAlBand* b : pasy) {
        ++p;
        switch (b->BandType()) {
        case alr_Title:
            TitleBands.push_back(b);
            break;
        case alr_PageHeader:
            PageHeaderBands.push_back(b);
            break;
        case alr_PageFooter:
            PageFooterBands.push_back(b);
            break;
        case alr_ReportFooter:
            ReportFooterBands.push_back(b);
            break;
        case alr_DetailHeader:
            DetailHeaderBands.push_back(b);
            b->Tag = biezacy = p;
            break;
        case alr_Detail:
            DetailBands.push_back(b);
            if (poprzedni && poprzedni->BandType() == alr_DetailHeader)
                b->Tag = biezacy;
            else
                b->Tag = biezacy = p;
            break;
        case alr_DetailFooter:
            DetailFooterBands.push_back(b);
            if (poprzedni && poprzedni->BandType() == alr_Detail)
                b->Tag = biezacy;
            break;
        case alr_NewPage:
            // A page-break band runs in order with the details and keeps its Tag as it was.
            DetailBands.push_back(b);
            break;
        // Group bands are not listed; they print only through a detail link.
        case alr_GroupHeader:
        case alr_GroupFooter:
            break;
        }
        poprzedni = b;
    }

    const MetrykiStrony& m = m_d->Metryki();
    int stopki = 0;
    for (const tAlBand* b : PageFooterBands)
        stopki += pionowo(b->Height);
    // The body ends on the last pixel row above the page footers' total height. CurrentY starts
    // past the page, so the first band to print finds no room and opens the first page.
    BodyBottom = m.PageHeight - 1 - stopki;
    CurrentY = m.PageHeight + 10;
    FirstPage = true;
    m_stopkiStrony = false;

    for (tAlBand* b : TitleBands)
        if (b->Enabled)
            PrintBand(*b);
    for (tAlBand* b : DetailBands)
        if (b->Enabled) {
            PrintDetailHeaders(b->Tag);
            PrintBand(*b);
            PrintDetailFooters(b->Tag);
        }
    for (tAlBand* b : ReportFooterBands)
        if (b->Enabled)
            PrintBand(*b);
    // A page whose footers a page break already printed gets none again.
    if (!m_stopkiStrony)
        PrintPageFooters();
}

void TAlReport::PrintDetailHeaders(int n)
{
    // Tag 0 has no headers.
    if (n == 0)
        return;
    for (tAlBand* b : DetailHeaderBands)
        if (b->Tag == n)
            PrintBand(*b);
}

void TAlReport::PrintDetailFooters(int n)
{
    // Tag 0 has no footers.
    if (n == 0)
        return;
    for (tAlBand* b : DetailFooterBands)
        if (b->Tag == n)
            PrintBand(*b);
}

void TAlReport::StartPage()
{
    // The first page needs no NewPage. Headers marked NotFirstPageHeader skip it, and headers
    // marked FirstPageHeaderOnly print only on it.
    const bool pierwsza = FirstPage;
    if (!pierwsza)
        m_d->NewPage();
    FirstPage = false;
    m_stopkiStrony = false;
    CurrentY = -m_d->Metryki().OffsetY;
    for (tAlBand* b : PageHeaderBands) {
        const bool drukuj = b->NotFirstPageHeader() ? !pierwsza : (b->FirstPageHeaderOnly() ? pierwsza : true);
        if (drukuj)
            PrintBandAt(*b, 0);
    }
}

void TAlReport::PrintPageFooters()
{
    // Footers always start at BodyBottom, however far the body got. The flag stops them from
    // printing twice on a page.
    CurrentY = BodyBottom;
    for (tAlBand* b : PageFooterBands)
        PrintBandAt(*b, 0);
    m_stopkiStrony = true;
}

bool TAlReport::NextRecord(tAlBand& b)
{
    bool dalej = false;
    // Every control is stepped without stopping early, so all the fields of a row advance
    // together. The row continues if any of them has another value.
    for (tAlControl* c : b.Controls)
        if (c->NextValue())
            dalej = true;
    return dalej;
}

void TAlReport::PrintBand(tAlBand& b)
{
    // A page-break band prints the page footers. That leaves CurrentY past BodyBottom, so the next
    // band starts a page.
    if (b.BandType() == alr_NewPage) {
        if (!m_stopkiStrony)
            PrintPageFooters();
        return;
    }
    const bool szczegoly = b.BandType() == alr_Detail;
    TAlDetailLink* link = b.DetailLink;
    for (;;) {
        // Room for the row, and for the group header when the row opens a
        // group, so neither runs into the page footer.
        int potrzeba = pionowo(b.Height);
        if (szczegoly && link && link->GroupHeader && link->ZacznieGrupe())
            potrzeba += pionowo(link->GroupHeader->Height);
        if (potrzeba + CurrentY > BodyBottom) {
            // Footers are printed only for a page that is open and not yet closed. The new page
            // then repeats the detail headers and the group header. GroupChanged stores the
            // current key so that the loop below does not print the header a second time.
            if (!FirstPage && !m_stopkiStrony)
                PrintPageFooters();
            StartPage();
            if (szczegoly) {
                PrintDetailHeaders(b.Tag);
                if (link) {
                    link->GroupChanged(0);
                    if (link->GroupHeader)
                        PrintBand(*link->GroupHeader);
                }
            }
        }
        int kolumna = 1;
        int przesuniecie = 0;
        const int gora = CurrentY;
        for (;;) {
            // A new key prints the group header and starts again in the first column below it.
            if (link && link->GroupChanged(0) && link->GroupHeader) {
                PrintBand(*link->GroupHeader);
                kolumna = 1;
                przesuniecie = 0;
            }
            PrintBandAt(b, przesuniecie);
            if (link && link->GroupFooter) {
                // The end of the data closes the open group too.
                bool koniec = false;
                // With a group open on a detail band, the data ends when no control has a next
                // value.
                if (!link->LastKey.empty() && szczegoly) {
                    koniec = true;
                    for (const tAlControl* c : b.Controls)
                        if (c->MaNastepna())
                            koniec = false;
                }
                // The look-ahead puts the footer right after the last row of a group, before the
                // next row's header.
                if (link->GroupChanged(1) || koniec) {
                    PrintBand(*link->GroupFooter);
                    kolumna = 1;
                    przesuniecie = 0;
                }
            }
            bool dalej = szczegoly ? NextRecord(b) : false;
            // Detail rows that remain fill the next column at the same top, offset by (column − 1)
            // × ColWidthMM: with 3 columns of 60 mm, at 0, 60 and 120. After the last column a new
            // row starts below. A non-detail band has one column and so prints once.
            if (dalej || !szczegoly) {
                ++kolumna;
                if (kolumna <= b.Columns()) {
                    przesuniecie = (kolumna - 1) * b.ColWidthMM();
                    CurrentY = gora;
                    dalej = true;
                }
            }
            if (!dalej)
                return;
            if (kolumna > b.Columns())
                break;
        }
    }
}

void TAlReport::PrintBandAt(tAlBand& b, int offsetMM)
{
    const MetrykiStrony& m = m_d->Metryki();
    const int rx = m.ResolutionX;
    Prost pas;
    // Converts the band's left and right edges from millimetres to device pixels. It adds the
    // column offset and uses the device's printable offsets and right margin.
    pas.l = units::milimetry(rx, m_lewy) - m.OffsetX + units::milimetry(rx, offsetMM);
    pas.t = CurrentY;
    pas.r = m.PageWidth - m.OffsetX + m.UnprintableRight - units::milimetry(rx, m_prawy);
    // The last pixel row of the band, inclusive.
    int dol = CurrentY + pionowo(b.Height) - 1;

    // An AltColor band fills its whole width with Color on the printings where the toggle is set,
    // and flips the toggle each time.
    if (b.AltColor) {
        if (b.AltRowToggle)
            m_d->Canvas().fillRect(Prost{pas.l, pas.t, pas.r, dol + 1}, b.Color);
        b.AltRowToggle = !b.AltRowToggle;
    }

    const bool podglad = m_d->PreviewMode();
    for (tAlControl* c : b.Controls) {
        // Controls that never print are not measured either.
        if (!c->Drukuje(podglad) && b.ClipMode != cm_Expand)
            continue;
        // Each control's design rectangle is scaled to the device relative to the band, resized if
        // it is an auto-sized label, and then moved to the band's position.
        Prost r{poziomo(c->Left), pionowo(c->Top), poziomo(c->Left + c->Width), pionowo(c->Top + c->Height)};
        if (auto* l = dynamic_cast<TAlLabel*>(c))
            r = l->Dopasuj(*m_d, r);
        r.l += pas.l;
        r.r += pas.l;
        r.t += pas.t;
        r.b += pas.t;
        switch (b.ClipMode) {
        case cm_Clip: {
            // Closed intervals: a rule of no height on the band's edge still prints.
            const int pb = dol + 1;
            // A control prints only where it overlaps the band, clipped to it.
            if (r.l <= pas.r && r.r >= pas.l && r.t <= pb && r.b >= pas.t)
                c->Print(*m_d,
                         Prost{std::max(r.l, pas.l), std::max(r.t, pas.t), std::min(r.r, pas.r), std::min(r.b, pb)});
            break;
        }
        case cm_Expand:
            // The band grows to hold every control, including ones that do not print. Its grown
            // bottom moves CurrentY, so the next band starts below the lowest control.
            pas.l = std::min(pas.l, r.l);
            pas.t = std::min(pas.t, r.t);
            pas.r = std::max(pas.r, r.r);
            dol = std::max(dol, r.b - 1);
            c->Print(*m_d, r);
            break;
        case cm_Overwrite:
            // Controls print at full size, and the band keeps its height, so the next band may
            // overlap them.
            c->Print(*m_d, r);
            break;
        }
    }
    // The next band starts on the row after this band's last row.
    CurrentY = dol + 1;
}

// ---- form ----

AlComponent* TAlReportForm::Znajdz(const std::string& name) const
{
    // The first component whose name matches, ignoring ASCII case; null if none.
    for (const auto& c : m_komponenty)
        if (takieSame(c->Name(), name))
            return c.get();
    return nullptr;
}

TAlField* TAlReportForm::ZnajdzPole(const std::string& name) const
{
    // The first component that is a field with the name, ignoring ASCII case; null if none.
    for (const auto& c : m_komponenty)
        if (auto* f = dynamic_cast<TAlField*>(c.get()); f && takieSame(f->Name(), name))
            return f;
    return nullptr;
}

TAlReport* FindAlReport(const TAlReportForm& f)
{
    // The first report in the form's component order; null if the form has none.
    for (const auto& c : f.Components())
        if (auto* r = dynamic_cast<TAlReport*>(c.get()))
            return r;
    return nullptr;
}
