// frmLocked: the notice that names the holder while a queue lock waits.
#pragma once

#include "common/table_locks.h"
#include "platform/ui/controls.h"
#include "platform/ui/form.h"

#include <memory>

namespace common {

// A small fixed dialog without caption text, centred when loaded and never translated: a frame with
// an icon, the fixed text "Locked by machine :" and, in Label1, the holder's name.
class frmLocked : public platform::ui::Form
{
    Q_OBJECT
public:
    frmLocked();

    platform::ui::Frame* Frame1;
    platform::ui::Image* Image1;
    platform::ui::Label* Label2;
    platform::ui::Label* Label1;

protected:
    void onLoad() override;
};

// The notice of a queue lock's wait shown in frmLocked; the window is unloaded with the notice.
std::unique_ptr<LockNotice> makeFrmLockedNotice();

} // namespace common
