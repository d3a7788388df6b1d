// FrmStart: the importer's source chooser, shown modally by StartUpdate: the older stock edition,
// the older accounting edition, or the current edition (never available).
#pragma once

#include "platform/ui/controls.h"
#include "platform/ui/form.h"

#include <array>
#include <functional>

namespace import {

// What the chooser's OK opens: the stock importer (option 0) and the accounts importer (option 1),
// each shown modally. An empty opener does nothing.
struct ImporterOpeners
{
    std::function<void()> stock;
    std::function<void()> accounts;
};
ImporterOpeners& importerOpeners();

class FrmStart : public platform::ui::Form
{
    Q_OBJECT
public:
    FrmStart();

    std::array<platform::ui::OptionButton*, 3> Option1{};
    platform::ui::CommandButton* Cmd_OK;
    platform::ui::CommandButton* Command3;

protected:
    void onLoad() override;

private:
    void Cmd_OK_Click();
};

} // namespace import
