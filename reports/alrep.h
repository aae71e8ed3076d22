#pragma once
// The banded report engine: a report form holds bands, printable controls
// and group links; fields are filled by name with one value per detail row
// (AddNamedValue) and a run prints the bands onto an output device. Sizes
// and places are layout pixels at 96 per inch, margins whole millimetres.
// Texts are Windows-1250.
#include "reports/canvas.h"
#include "reports/device.h"

#include <QImage>
#include <QStringList>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

enum tAlBandType {
    alr_Title,
    alr_PageHeader,
    alr_DetailHeader,
    alr_Detail,
    alr_DetailFooter,
    alr_PageFooter,
    alr_ReportFooter,
    alr_NewPage,
    alr_GroupHeader,
    alr_GroupFooter
};
enum tClipMode { cm_Clip, cm_Expand, cm_Overwrite };
enum tAlSysDataType { alr_Time, alr_Date, alr_DateTime, alr_PageNum, alr_Counter, alr_Count, alr_Formname };
enum tPapersize { alr_A4, alr_A5, alr_Legal, alr_Letter };
enum TAlignment { taLeftJustify, taRightJustify, taCenter };
enum TShapeType { stRectangle, stSquare, stRoundRect, stRoundSquare, stEllipse, stCircle };

// What a field prints when it has no value for the row.
extern const char* const NoValueText;

class TAlReportForm;
class TAlDetailLink;
class tAlControl;

class AlComponent
{
public:
    explicit AlComponent(TAlReportForm& owner)
        : m_owner(owner)
    {
    }
    virtual ~AlComponent() = default;
    AlComponent(const AlComponent&) = delete;
    AlComponent& operator=(const AlComponent&) = delete;
    const std::string& Name() const { return m_name; }
    TAlReportForm& Owner() const { return m_owner; }

protected:
    std::string m_name;
    TAlReportForm& m_owner;
};

// The font of a control: family, pixel height at 96 per inch, bold.
struct CzcionkaProj
{
    QString rodzina = QStringLiteral("Arial");
    int piksele = 11;
    bool pogrubiona = false;
};

// The faces tried for a layout family, the first one present wins.
QStringList RodzinyCzcionki(const QString& rodzina);

class tAlBand : public AlComponent
{
public:
    tAlBand(TAlReportForm& owner, std::string name, tAlBandType typ, int top, int height);

    tAlBandType BandType() const { return m_typ; }
    void SetBandType(tAlBandType t);
    int Columns() const { return m_kolumny; }
    void SetColumns(int n);
    int ColWidthMM() const { return m_szerKolumny; }
    void SetColWidthMM(int mm);
    bool FirstPageHeaderOnly() const { return m_tylkoPierwsza; }
    void SetFirstPageHeaderOnly(bool v);
    bool NotFirstPageHeader() const { return m_bezPierwszej; }
    void SetNotFirstPageHeader(bool v);

    int Top = 0;
    int Height = 0;
    bool Enabled = true;
    QColor Color = Qt::white;
    bool AltColor = false;
    tClipMode ClipMode = cm_Clip;
    // Run state.
    bool AltRowToggle = false;
    TAlDetailLink* DetailLink = nullptr;
    int Tag = 0;
    std::vector<tAlControl*> Controls;

private:
    tAlBandType m_typ = alr_Title;
    int m_kolumny = 1;
    int m_szerKolumny = 0;
    bool m_tylkoPierwsza = false;
    bool m_bezPierwszej = false;
};

class tAlControl : public AlComponent
{
public:
    tAlControl(tAlBand& band, const std::string& name, int left, int top, int width, int height);
    tAlBand& Band() const { return m_band; }
    const std::string& MirrorName() const { return m_mirror; }
    void SetName(const std::string& name);

    // Prints when visible, or in preview when VisibleInPreview.
    bool Drukuje(bool podglad) const { return visible || (podglad && VisibleInPreview); }
    void Print(UrzadzenieWyjscia& d, const Prost& r);
    virtual void PrintContent(UrzadzenieWyjscia& d, const Prost& r, const std::string& text) = 0;
    virtual bool NextValue() { return false; }
    // Whether NextValue would answer True, without moving.
    virtual bool MaNastepna() const { return false; }
    virtual std::string GetPrintText() { return Caption; }

    int Left, Top, Width, Height;
    bool visible = true;
    bool VisibleInPreview = true;
    std::string Caption;

protected:
    tAlBand& m_band;
    std::string m_mirror;
};

class TAlLabel : public tAlControl
{
public:
    TAlLabel(tAlBand& band, const std::string& name, int left, int top, int width = 0, int height = 0);
    // The device rectangle after the auto size.
    Prost Dopasuj(UrzadzenieWyjscia& d, const Prost& r);
    void PrintContent(UrzadzenieWyjscia& d, const Prost& r, const std::string& text) override;
    QFont Czcionka(const MetrykiStrony& m) const;
    int FlagiTekstu() const;

    TAlignment Alignment = taLeftJustify;
    bool AutoSize = true;
    bool Transparent = true;
    bool WordWrap = false;
    QColor Color = Qt::white;
    CzcionkaProj Font;
};

class TAlField : public TAlLabel
{
public:
    using TAlLabel::TAlLabel;
    void FirstValue() { ValueIndex = 0; }
    void ClearValues()
    {
        Values.clear();
        ValueIndex = 0;
    }
    bool NextValue() override;
    bool MaNastepna() const override;
    std::string GetPrintText() override;
    std::string GetNextText();

    std::vector<std::string> Values;
    size_t ValueIndex = 0;

private:
    TAlField* lustro() const;
};

class TAlSysField : public TAlLabel
{
public:
    TAlSysField(tAlBand& band, const std::string& name, int left, int top, tAlSysDataType typ);
    tAlSysDataType DataType() const { return m_typ; }
    void SetDataType(tAlSysDataType t);
    bool NextValue() override;
    std::string GetPrintText() override;
    int Counter = 0;

private:
    tAlSysDataType m_typ = alr_Time;
};

class TAlShape : public tAlControl
{
public:
    TAlShape(tAlBand& band, const std::string& name, int left, int top, int width = 65, int height = 65);
    void PrintContent(UrzadzenieWyjscia& d, const Prost& r, const std::string& text) override;
    TShapeType Shape = stRectangle;
    Pioro Pen;
    Pedzel Brush;
};

class tAlImage : public tAlControl
{
public:
    tAlImage(tAlBand& band, const std::string& name, int left, int top, int width = 100, int height = 100);
    void PrintContent(UrzadzenieWyjscia& d, const Prost& r, const std::string& text) override;
    bool Center = true;
    bool Stretch = true;
    QImage Picture;
};

class TAlDetailLink : public AlComponent
{
public:
    TAlDetailLink(TAlReportForm& owner, std::string name);
    void SetGroupBand(tAlBand* b);
    tAlBand* GroupBand() const { return m_grupa; }
    bool GroupChanged(int mode);
    // Mode 0 asked without remembering the key.
    bool ZacznieGrupe() const;

    tAlBand* GroupHeader = nullptr;
    tAlBand* GroupFooter = nullptr;
    TAlField* DataSource = nullptr;
    std::string LastKey;

private:
    tAlBand* m_grupa = nullptr;
};

class TAlReport : public AlComponent
{
public:
    TAlReport(TAlReportForm& owner, std::string name);

    void SetLeftMarginMM(int mm);
    void SetRightMarginMM(int mm);
    int LeftMarginMM() const { return m_lewy; }
    int RightMarginMM() const { return m_prawy; }
    void AddNamedValue(const std::string& fieldName, const std::string& value);
    void ResetFields();

    // Runs onto the printer, or into `strony` for the preview.
    void Print(TAlPrinter& d);
    void Preview(TAlPrinter& d, tPages& strony);
    // One run on any device: the job begins, the fields rewind, the layout
    // prints, the job ends (or is aborted when anything fails).
    void Uruchom(UrzadzenieWyjscia& d);
    UrzadzenieWyjscia* Urzadzenie() const { return m_d; }

    Orientacja Orientation = Orientacja::poPortrait;
    tPapersize Papersize = alr_A4;
    std::string ReportTitle;

    // Run state.
    int CurrentY = 0;
    int BodyBottom = 0;
    bool FirstPage = true;

private:
    void Execute();
    void StartPage();
    void PrintPageFooters();
    void PrintBand(tAlBand& b);
    void PrintBandAt(tAlBand& b, int offsetMM);
    bool NextRecord(tAlBand& b);
    void PrintDetailHeaders(int n);
    void PrintDetailFooters(int n);
    int pionowo(int px) const;
    int poziomo(int px) const;

    int m_lewy = 0;
    int m_prawy = 0;
    UrzadzenieWyjscia* m_d = nullptr;
    bool m_stopkiStrony = false; // the current page's footers are printed
    std::vector<tAlBand*> TitleBands, PageHeaderBands, DetailHeaderBands, DetailBands, DetailFooterBands,
        PageFooterBands, ReportFooterBands;
};

// The report form: owns the components, in creation order.
class TAlReportForm
{
public:
    TAlReportForm() = default;
    virtual ~TAlReportForm() = default;
    TAlReportForm(const TAlReportForm&) = delete;
    TAlReportForm& operator=(const TAlReportForm&) = delete;

    template <class T, class... A> T& Dodaj(A&&... a)
    {
        auto c = std::make_unique<T>(std::forward<A>(a)...);
        T& ref = *c;
        m_komponenty.push_back(std::move(c));
        return ref;
    }
    const std::vector<std::unique_ptr<AlComponent>>& Components() const { return m_komponenty; }
    AlComponent* Znajdz(const std::string& name) const;
    TAlField* ZnajdzPole(const std::string& name) const;

private:
    std::vector<std::unique_ptr<AlComponent>> m_komponenty;
};

TAlReport* FindAlReport(const TAlReportForm& f);
