// The import library's build of the account window: every query on the window's vBrnchID, which
// the caller sets before showing it, on the import library's connection.
#pragma once

#include "common/FrmBrowseAcc.h"

namespace import {

// The profile of this library's build: the message-box flags StartUpdate computed, and the
// library's own GetFieldValue, GetLangMsg and UpdateSubCardsID through fieldValue, translate and
// rebuildLists.
common::CardTreeKind& accountBrowserProfile();

// The window kept between the account picker's calls, made on first use.
common::FrmBrowseAcc& accountBrowser();
common::FrmBrowseAcc* keptAccountBrowser();
void unloadAccountBrowser();

} // namespace import
