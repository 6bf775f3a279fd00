/*
 * Carries every question from the forms to whoever answers it and brings the answer back. MsgBox
 * and Dialog fill in a Question and call ask(), which records it, takes the next scripted answer
 * or else the responder, and keeps the question on the open stack while the answerer runs. Notices
 * skip that path and wait in a list of their own. All of it works on the single source that
 * answers() gives, without locking, so it belongs to one thread.
 */
#include "platform/forms/answer_source.h"

#include <utility>

#include "platform/com/com_error.h"
#include "platform/com/vb.h"

namespace orv::forms {

using namespace orv::vb;

Json Question::describe() const {
    Json o = Json::object();
    o.set("kind", kind);
    o.set("title", title);
    o.set("text", text);
    // The low three bits hold the button set and the rest the icon: 36 is YesNo (4) plus the
    // Question icon (32), and gives 4.
    if (kind == "msgbox") o.set("buttons", buttons & 7);
    if (!label.empty()) o.set("label", label);
    if (!hint.empty()) o.set("hint", hint);
    return o;
}

void AnswerSource::script(Variant answer) {
    // A fixed answer is wrapped as a responder that ignores the question, so one queue holds both
    // sorts in order.
    script_.push_back([a = std::move(answer)](const Question&) { return a; });
}

void AnswerSource::script(Responder answerer) { script_.push_back(std::move(answerer)); }

// The responder, the current asker and questions still open are left as they are.
void AnswerSource::clear() {
    script_.clear();
    asked_.clear();
    notices_.clear();
}

// A process that never shows its notices (a job server) keeps only the latest ones.
constexpr size_t kNoticesKept = 100;

void AnswerSource::notify(Question q) {
    q.kind = "notice";
    q.buttons = mb::OKOnly;
    if (notices_.size() >= kNoticesKept) notices_.erase(notices_.begin());
    notices_.push_back(std::move(q));
}

std::vector<Question> AnswerSource::takeNotices() { return std::exchange(notices_, {}); }

bool AnswerSource::fits(int32_t buttons, int32_t answer) {
    switch (buttons & 7) {
    case mb::OKOnly: return answer == mb::OK;
    case mb::OKCancel: return answer == mb::OK || answer == mb::Cancel;
    case mb::AbortRetryIgnore: return answer == mb::Abort || answer == mb::Retry || answer == mb::Ignore;
    case mb::YesNoCancel: return answer == mb::Yes || answer == mb::No || answer == mb::Cancel;
    case mb::YesNo: return answer == mb::Yes || answer == mb::No;
    case mb::RetryCancel: return answer == mb::Retry || answer == mb::Cancel;
    default: return false;
    }
}

const Question* AnswerSource::open() const noexcept {
    // The search runs from the newest question down, because one of another asker may lie above
    // the current asker's own.
    for (auto it = open_.rbegin(); it != open_.rend(); ++it)
        if (it->asker == asker_) return &*it;
    return nullptr;
}

// The asker before is saved here and put back by the destructor, so nested scopes must end in
// reverse order.
AnswerSource::Asker::Asker(uint64_t asker) : before_(answers().asker_) { answers().asker_ = asker; }

AnswerSource::Asker::~Asker() { answers().asker_ = before_; }

Variant AnswerSource::ask(Question q) {
    q.asker = asker_;
    asked_.push_back(q);
    Responder r;
    if (!script_.empty()) {
        r = std::move(script_.front());
        // The entry leaves the queue before it runs, so a question asked from inside it takes the
        // next entry.
        script_.pop_front();
    } else if (responder_) {
        r = responder_;
    } else {
        throw ComError(vberr::InvalidCall, "no answer for the " + q.kind + " \"" + q.text + "\"", "forms");
    }
    open_.push_back(q);
    // The destructor takes the question off the stack even when the answerer raises. Questions
    // opened above it have closed by then, so the last one is this one.
    struct Close {
        std::deque<Question>& open;
        ~Close() { open.pop_back(); }
    } close{open_};
    Variant a = r(open_.back());
    // Only message boxes are checked; a dialog's answer goes back as it came.
    if (q.kind == "msgbox" && !fits(q.buttons, CLng(a)))
        throw ComError(vberr::InvalidCall, "the answer " + CStr(a) + " is not a button of the message box \"" + q.text + "\"",
                       "forms");
    return a;
}

AnswerSource& answers() {
    static AnswerSource source;
    return source;
}

int32_t MsgBox(const std::string& prompt, int32_t buttons, const std::string& title) {
    Question q;
    q.text = prompt;
    q.title = title;
    q.buttons = buttons;
    return CLng(answers().ask(std::move(q)));
}

std::string withTexts(std::string text, std::initializer_list<std::string_view> texts) {
    size_t i = 0;
    for (std::string_view t : texts) {
        const std::string mark = "%" + std::to_string(++i);
        // The first place of each mark is filled. "Delete %1?" with the texts A and B becomes
        // "Delete A? B".
        if (const size_t at = text.find(mark); at != std::string::npos) text.replace(at, mark.size(), t);
        else if (!t.empty()) text += (text.empty() ? "" : " ") + std::string(t);
    }
    return text;
}

void Notice(const std::string& text, const std::string& title) {
    Question q;
    q.text = text;
    q.title = title;
    answers().notify(std::move(q));
}

void NotAvailable(const std::string& what, const std::string& title) {
    Notice(what + ": funzione non disponibile in questa installazione.", title);
}

std::string Dialog(std::string kind, const std::string& title, const std::string& text) {
    Question q;
    q.kind = std::move(kind);
    q.title = title;
    q.text = text;
    Variant a = answers().ask(std::move(q));
    return textOf(a);
}

std::string ChooseFile(FileDialog mode, const std::string& title) {
    return Dialog("file", title, mode == FileDialog::Open ? "open" : "save");
}

std::string ChoosePrinter(const std::string& title, const std::string& current) { return Dialog("printer", title, current); }

std::string ChooseSchedule(const std::string& title, const std::string& current) { return Dialog("schedule", title, current); }

}  // namespace orv::forms
