// Printing a form with its children into a picture.
#include "widgets/print_window.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QWidget>

#include <memory>

namespace {

// Creates a child that paints its own background. autoFillBackground makes the widget fill itself
// with the palette's Window colour.
QWidget* filled(QWidget* parent, const QRect& r, const QColor& c)
{
    auto* w = new QWidget(parent);
    w->setGeometry(r);
    w->setAutoFillBackground(true);
    QPalette pal = w->palette();
    pal.setColor(QPalette::Window, c);
    w->setPalette(pal);
    return w;
}

class PrintWindow : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The form is 60 x 40 and white. It has a red child at (5, 5) and a hidden blue child at
        // (30, 5), and the image matches the form's size.
        form.reset(filled(nullptr, QRect(0, 0, 60, 40), Qt::white));
        shown = filled(form.get(), QRect(5, 5, 10, 10), Qt::red);
        hidden = filled(form.get(), QRect(30, 5, 10, 10), Qt::blue);
        hidden->hide();
        form->show();
        image = QImage(60, 40, QImage::Format_RGB32);
        image.fill(Qt::green); // sentinel: untouched pixels
    }

    std::unique_ptr<QWidget> form;
    QWidget* shown = nullptr;
    QWidget* hidden = nullptr;
    QImage image;
};

// With PrintCheckVisible, a hidden form still makes the call return true, but nothing is painted,
// so the pixel keeps the green sentinel.
TEST_F(PrintWindow, HiddenWindowDrawsNothingAndSucceeds)
{
    form->hide();
    QPainter p(&image);
    EXPECT_TRUE(PrintWindowWithChildren(form.get(), p, PrintCheckVisible | PrintClient | PrintEraseBkgnd));
    p.end();
    EXPECT_EQ(image.pixel(1, 1), QColor(Qt::green).rgb());
}

// Without PrintChildren, pixel (8, 8) inside the red child shows the form's white. With
// PrintChildren it shows red, while the hidden blue child's spot (33, 8) stays white.
TEST_F(PrintWindow, ChildrenAreDrawnOnlyWhenAskedAndShown)
{
    {
        // The painter lives in a block, so it has finished before the image is read.
        QPainter p(&image);
        PrintWindowWithChildren(form.get(), p, PrintClient | PrintEraseBkgnd);
    }
    EXPECT_EQ(image.pixel(1, 1), QColor(Qt::white).rgb());
    EXPECT_EQ(image.pixel(8, 8), QColor(Qt::white).rgb());

    {
        QPainter p(&image);
        PrintWindowWithChildren(form.get(), p, PrintClient | PrintEraseBkgnd | PrintChildren);
    }
    EXPECT_EQ(image.pixel(8, 8), QColor(Qt::red).rgb());
    EXPECT_EQ(image.pixel(33, 8), QColor(Qt::white).rgb());
}

} // namespace
