// The product's replace prompt.
#include "import/replace_prompt.h"

#include "import/FrmOverWrite.h"
#include "platform/core/conversions.h"

namespace import {

int WindowReplacePrompt::ask(const QString& oldRecord, const QString& newRecord)
{
    FrmOverWrite& w = overWriteWindow();
    w.load();
    w.lblOld->setCaption(oldRecord);
    w.lblNew->setCaption(newRecord);
    w.showModal();
    // Closed through the system, the window is unloaded and its Tag reads "": 0.
    return platform::CInt(platform::Variant(platform::Val(w.isLoaded() ? w.tag() : QString())));
}

} // namespace import
