/*
 * Paints a widget tree into an arbitrary QPainter. Each widget is drawn on its own, and recursion
 * places its children and, on request, its owned top-level windows. Each step is wrapped in save
 * and restore, so translations and clips never leak between siblings.
 */
#include "print_window.h"

#include <QPainter>
#include <QWidget>

void PrintClientArea(QWidget* window, QPainter& p)
{
    p.save();
    // Empty render flags draw the widget alone, without its window background or its child
    // widgets; children come from the explicit recursion below.
    window->render(&p, QPoint(), QRegion(), QWidget::RenderFlags());
    p.restore();
}

bool PrintWindowWithChildren(QWidget* window, QPainter& p, unsigned flags)
{
    // A hidden window still counts as success; nothing is drawn.
    if ((flags & PrintCheckVisible) && !window->isVisible())
        return true;
    p.save();
    // Only widgets that implement FramePrintable draw a separate frame.
    auto* framed = dynamic_cast<FramePrintable*>(window);
    if ((flags & PrintNonClient) && framed) {
        p.save();
        framed->paintFrame(p);
        p.restore();
    }
    if (flags & PrintClient) {
        if (flags & PrintEraseBkgnd) {
            p.save();
            window->render(&p, QPoint(), QRegion(), QWidget::DrawWindowBackground);
            p.restore();
        } else {
            PrintClientArea(window, p);
        }
        if (flags & PrintChildren) {
            for (QObject* o : window->children()) {
                auto* child = qobject_cast<QWidget*>(o);
                // Top-level children are skipped here and handled by the PrintOwned pass;
                // invisible ones are skipped here too.
                if (!child || child->isWindow() || !child->isVisible())
                    continue;
                p.save();
                p.translate(child->pos());
                p.setClipRect(QRect(QPoint(0, 0), child->size()), Qt::IntersectClip);
                // Children always get the full set of flags except visibility checking, which the
                // test above already did, and owned windows, which are only followed from the
                // outermost call.
                PrintWindowWithChildren(child, p, PrintNonClient | PrintClient | PrintEraseBkgnd | PrintChildren);
                p.restore();
            }
        }
    }
    if (flags & PrintOwned) {
        // Floating bars are top-level windows whose parent is this form.
        for (QObject* o : window->children()) {
            auto* owned = qobject_cast<QWidget*>(o);
            if (!owned || !owned->isWindow() || !owned->isVisible())
                continue;
            p.save();
            // An owned window is positioned by the difference of global screen origins, so it
            // appears where it sits on screen relative to the form.
            p.translate(owned->mapToGlobal(QPoint(0, 0)) - window->mapToGlobal(QPoint(0, 0)));
            // The caller's flags pass through unchanged, so windows owned by an owned window are
            // followed too.
            PrintWindowWithChildren(owned, p, flags);
            p.restore();
        }
    }
    p.restore();
    return true;
}
