// The replace prompt as the import procedures see it: two descriptions in, an answer out. The
// product asks through FrmOverWrite; tests give scripted answers.
#pragma once

#include <QList>
#include <QPair>
#include <QString>

namespace import {

// The answers of the replace prompt. 0 is what a prompt closed through the system reads as: none
// of the five, so the caller asks again at the next conflict.
enum ReplaceAnswer : int {
    NoAnswer = 0,
    Replace = 1,
    Keep = 2,
    ReplaceAll = 3,
    KeepAll = 4,
    CancelImport = 5,
};

class ReplacePrompt
{
public:
    virtual ~ReplacePrompt() = default;
    // Shows the existing and the incoming record's descriptions (two lines each, as a rule) and
    // answers 1 to 5, or 0 when the prompt was closed without an answer.
    virtual int ask(const QString& oldRecord, const QString& newRecord) = 0;
};

// The product's prompt: the kept FrmOverWrite, shown modally.
class WindowReplacePrompt final : public ReplacePrompt
{
public:
    int ask(const QString& oldRecord, const QString& newRecord) override;
};

// Answers from a list, in order, and keeps what it was asked. Asked with no answer left, it
// answers CancelImport, so that a test that asks once too often ends the import.
class ScriptedReplacePrompt final : public ReplacePrompt
{
public:
    explicit ScriptedReplacePrompt(QList<int> answers = {}) : m_answers(std::move(answers)) {}
    int ask(const QString& oldRecord, const QString& newRecord) override
    {
        m_asked.append({oldRecord, newRecord});
        return m_answers.isEmpty() ? int(CancelImport) : m_answers.takeFirst();
    }
    const QList<QPair<QString, QString>>& asked() const { return m_asked; }
    int remaining() const { return int(m_answers.size()); }

private:
    QList<int> m_answers;
    QList<QPair<QString, QString>> m_asked;
};

} // namespace import
