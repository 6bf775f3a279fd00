// A front end's conversation with one form, in JSON lines. The form's
// description is one document (Form::describe); after each input line the
// session answers with the change feed: what differs in the description
// since the line before ({"ok":true,"changes":[…]}), or the refusal
// ({"ok":false,"number":…,"error":"…"}), with "changes" when what ran
// before the refusal changed the form (a control left, its events). The line
// {"input":"describe"} answers the whole description again. While a message
// box is open the session's responder reads lines too: the answer closes the
// box, anything else is refused. The notices made meanwhile (answer_source.h)
// go with the next line written, as "notices":[{"kind":"notice",…}]; they
// need no answer.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "platform/forms/form.h"
#include "platform/forms/json.h"

namespace orv::forms {

// What differs from `before` to `after` (two form descriptions): one entry
// {"form":{key:value…}} for the form's own keys, then one entry per control
// {"control":name,"set":{key:value…}} in design order.
Json changes(const Json& before, const Json& after);

class FormSession {
public:
    explicit FormSession(Ref<Form> form);
    Form& form() const { return *form_; }

    // Runs one input line; gives the line to answer with.
    std::string line(std::string_view text);
    bool refusedAny() const noexcept { return refused_; }

    // Installs the answer source's responder: `read` gives the next input line
    // (false at the end of input), `write` prints a line. A message box that
    // opens is announced as {"messageBox":{…}}.
    void respondWith(std::function<bool(std::string&)> read, std::function<void(const std::string&)> write);

private:
    Ref<Form> form_;
    Json last_;
    bool refused_ = false;
};

}  // namespace orv::forms
