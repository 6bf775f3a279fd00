// The resize rule of a print/processing window: in normal state it never gets
// smaller than its size at load; a window kept hidden and maximised during a
// group processing goes back to normal state; and, unless another program's
// form opened it (caller kind "P", whose small window keeps its inner layout),
// the change of size carries over to the tab control, the frames of pages 0 to
// 3 and the parameter and selection grids. A minimised window changes nothing.
#include "forms/common/late_binding.h"
#include "forms/printjob/printjob_form.h"

namespace orv::printjob {

using forms::Geometry;

void PrintJobForm::Form_Resize() {
    bool layout = true;
    if (windowState() == forms::winstate::Normal) {
        if (geometry().width < minWidth_) {
            const Geometry g = geometry();
            move({g.left, g.top, minWidth_, g.height});
        }
        if (geometry().height < minHeight_) {
            const Geometry g = geometry();
            move({g.left, g.top, g.width, minHeight_});
        }
    }
    if (opzioni_.holdsObject() && ChiamataDaElabGruppi() && ElabGruppiFormInvisibile &&
        windowState() == forms::winstate::Maximized)
        setWindowState(forms::winstate::Normal);
    if (TipoChiamante == "P") layout = false;
    if (windowState() == forms::winstate::Minimized || !layout) return;
    const int32_t dW = geometry().width - lastWidth_, dH = geometry().height - lastHeight_;
    auto grow = [&](const char* name) {
        forms::Control* c = find(name);
        if (!c) return;
        const Geometry g = c->geometry();
        c->setGeometry({g.left, g.top, g.width + dW, g.height + dH});
    };
    grow("tabStampaElab");
    lastWidth_ = geometry().width;
    lastHeight_ = geometry().height;
    for (const char* name : {"FrametabStampaElab_0", "FrametabStampaElab_1", "FrametabStampaElab_2", "FrametabStampaElab_3",
                             "usrGrigliaParametri1", "usrGrigliaSelezioni1"})
        grow(name);
}

}  // namespace orv::printjob
