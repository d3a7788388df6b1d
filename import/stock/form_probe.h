// The importer's stop points handed to an entry form for the length of one save, so that a crash
// test of an import run can stop inside the form's own transaction as well as between documents.
// Nothing changes when the importer has none: the form keeps its own.
#pragma once

#include "import/entry/entry_frame.h"

#include <functional>

namespace import::stock {

class FormProbe
{
public:
    FormProbe(entry::EntryFrame& form, const std::function<void(const char* point)>& probe)
        : m_form(form), m_active(bool(probe))
    {
        if (m_active) m_kept = m_form.setProbe(probe);
    }
    ~FormProbe()
    {
        if (m_active) m_form.setProbe(std::move(m_kept));
    }
    FormProbe(const FormProbe&) = delete;
    FormProbe& operator=(const FormProbe&) = delete;

private:
    entry::EntryFrame& m_form;
    bool m_active;
    std::function<void(const char* point)> m_kept;
};

} // namespace import::stock
