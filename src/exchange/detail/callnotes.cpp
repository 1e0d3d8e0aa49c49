/*
 * Holds changed notes by call, and reads them back ahead of the log's own, until Flush writes
 * them: existing notes in place and new ones in one append. The destructor flushes too.
 */
#include "callnotes.h"

#include "logstore/qsodata.h"

#include <memory>
#include <vector>

namespace vellum {

std::string CallNoteBatch::NoteOf(std::string_view call) const
{
    auto it = m_changed.find(std::string(call));
    return it != m_changed.end() ? it->second : m_log.Notes().NoteOf(call);
}

void CallNoteBatch::SetNote(std::string_view call, std::string text) { m_changed[std::string(call)] = std::move(text); }

void CallNoteBatch::Flush()
{
    if (m_changed.empty())
        return;
    // Existing notes first: the search needs the list sorted.
    std::vector<std::unique_ptr<TNoteRec>> fresh;
    for (auto &[call, text] : m_changed) {
        if (m_log.Notes().IndexOfCall(call) >= 0) {
            m_log.SetNote(call, text);
        } else {
            auto note = std::make_unique<TNoteRec>();
            note->Call = call;
            // Only new notes are cut to 255 characters here; an existing call's text goes to
            // SetNote whole.
            note->Text = text.substr(0, 255);
            fresh.push_back(std::move(note));
        }
    }
    m_changed.clear();
    m_log.AppendNotes(std::move(fresh));
}

} // namespace vellum
