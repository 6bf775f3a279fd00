// The one answer source behind every message box and dialog of the forms.
// A question is answered by the next scripted answer (tests), else by the
// responder a front end installs; with neither it raises. While a question is
// open it is readable (the description shows it) and code may raise further
// form events, which is how a form's guards are exercised; front-end input
// other than the answer is refused meanwhile (form_input.h).
// A message box answer must be one of its buttons; a refused answer raises 5.
// Each question belongs to the asker that was current when it was asked (a
// front end with several pages names each page its asker): open() and the
// guards see only the current asker's questions, so another asker's forms
// keep taking input while one asker's question waits.
// A notice is a message that only informs: it is recorded for a front end to
// show, and nothing waits for an answer to it.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "platform/com/variant.h"
#include "platform/forms/json.h"

namespace orv::forms {

// Message box buttons and answers, as the window system numbers them.
namespace mb {
inline constexpr int32_t OKOnly = 0, OKCancel = 1, AbortRetryIgnore = 2, YesNoCancel = 3, YesNo = 4, RetryCancel = 5;
inline constexpr int32_t Question = 32, Exclamation = 48, Information = 64, Critical = 16;
inline constexpr int32_t OK = 1, Cancel = 2, Abort = 3, Retry = 4, Ignore = 5, Yes = 6, No = 7;
}  // namespace mb

struct Question {
    std::string kind = "msgbox";  // "msgbox", or the name of a dialog ("file", "printer", …)
    std::string title, text;
    std::string label, hint;       // dialogs: the caption of the field, and what it shows while empty
    int32_t buttons = mb::OKOnly;  // message boxes: buttons and icon
    uint64_t asker = 0;            // who asked it (AnswerSource::Asker); not described
    Json describe() const;
};

class AnswerSource {
public:
    using Responder = std::function<Variant(const Question&)>;

    // The front end's responder (an empty function removes it).
    void setResponder(Responder r) { responder_ = std::move(r); }
    // Queued answers, used first and in order: a value, or code that runs
    // while the question is open and gives the answer.
    void script(Variant answer);
    void script(Responder answerer);
    size_t pending() const noexcept { return script_.size(); }
    void clear();

    // Asks and waits for the answer.
    Variant ask(Question q);
    // The current asker's innermost open question, nullptr when it has none open.
    const Question* open() const noexcept;

    // For its lifetime, questions are asked by and seen as `asker`'s (0: the one
    // asker of a single front end); the asker before comes back at its end.
    class Asker {
    public:
        explicit Asker(uint64_t asker);
        ~Asker();
        Asker(const Asker&) = delete;
        Asker& operator=(const Asker&) = delete;

    private:
        uint64_t before_;
    };
    uint64_t asker() const noexcept { return asker_; }
    // Every question asked since the last clear, in order.
    const std::vector<Question>& asked() const noexcept { return asked_; }

    // A notice: an OK-only message that needs no answer (kind "notice"). It is
    // kept until a front end takes it to show (a session puts it in its next
    // reply), or until the next clear, the latest 100 at most; nothing is asked.
    void notify(Question q);
    std::vector<Question> takeNotices();
    const std::vector<Question>& notices() const noexcept { return notices_; }

    // Whether `answer` answers a message box with `buttons`.
    static bool fits(int32_t buttons, int32_t answer);

private:
    std::deque<Responder> script_;
    Responder responder_;
    std::deque<Question> open_;  // a deque: an open question stays put while others open above it
    std::vector<Question> asked_;
    std::vector<Question> notices_;
    uint64_t asker_ = 0;
};

// The process's answer source (forms run on one user-interface thread).
AnswerSource& answers();

// A message box through the answer source; gives the button pressed.
int32_t MsgBox(const std::string& prompt, int32_t buttons = mb::OKOnly, const std::string& title = {});

// A message's text with its texts in place: each "%N" takes the Nth text (an
// empty one too); a non-empty text the message has no mark for follows it
// after a space.
std::string withTexts(std::string text, std::initializer_list<std::string_view> texts);

// A notice through the answer source: shown, never waited for.
void Notice(const std::string& text, const std::string& title = {});

// A notice that a command cannot do here what its caption says, in Italian:
// "<what>: funzione non disponibile in questa installazione."
void NotAvailable(const std::string& what, const std::string& title = {});

// A dialog through the answer source: a question of `kind` whose text is what
// the dialog opens on; gives the text the user confirmed, "" when the user
// cancelled (an Empty or Null answer). Every dialog below is one of these.
std::string Dialog(std::string kind, const std::string& title, const std::string& text);

// A file dialog: the kind "file", the text "open" or "save"; gives the path chosen.
enum class FileDialog { Open, Save };
std::string ChooseFile(FileDialog mode, const std::string& title);

// The printer dialog: the kind "printer", the text the printer in use ("" for
// the default one); gives the printer chosen.
std::string ChoosePrinter(const std::string& title, const std::string& current);

// The schedule dialog: the kind "schedule", the text the schedule in use as its
// XML text ("" for none); gives the schedule the user confirmed, as XML text.
std::string ChooseSchedule(const std::string& title, const std::string& current);

}  // namespace orv::forms
