#pragma once
// TForm10, the report window "Portalo off-line - raport ": the preview of
// the export report with page buttons and zoom, or, in the plain text mode,
// the text report. Shown without modality; it hides as soon as another
// window becomes active.
#include <QWidget>

class QComboBox;
class QLabel;
class QPlainTextEdit;
class TDock;
class TToolbar;
class TToolbarSep;
class TToolbarButton;
class tAlPreview;

class TForm10 : public QWidget
{
    Q_OBJECT
public:
    explicit TForm10(QWidget* parent = nullptr);
    ~TForm10() override;

    // The one report window, created on first use.
    static TForm10* instancja();

    // The export wizard's choice of the plain text report.
    bool ProstyWydruk = false;

    // Handlers.
    void FormShow();
    void ToolbarButton3Click();
    void ToolbarButton4Click();
    void ToolbarButton5Click();
    void ToolbarButton6Click();
    void ToolbarButton1Click();
    void Edit1Change();
    void AlPreview1MouseDown(Qt::MouseButton przycisk);
    void AlPreview1MouseWheel(int delta);
    void FormDeactivate();

    TDock* DokPaska = nullptr;
    TToolbar* ToolBar1 = nullptr;
    TToolbarButton* ToolbarButton3 = nullptr; // "Zamknij"
    TToolbarButton* ToolbarButton4 = nullptr;
    TToolbarButton* ToolbarButton5 = nullptr;
    TToolbarButton* ToolbarButton6 = nullptr;
    TToolbarButton* ToolbarButton1 = nullptr;
    TToolbarSep* Separator1 = nullptr;
    TToolbarSep* Separator2 = nullptr;
    QLabel* Label1 = nullptr;
    QComboBox* Edit1 = nullptr;
    QWidget* Panel1 = nullptr;
    tAlPreview* AlPreview1 = nullptr;
    QPlainTextEdit* Raport = nullptr;

protected:
    void showEvent(QShowEvent* e) override;
    void changeEvent(QEvent* e) override;

private:
    bool m_zmianaZoomu = false;
};
