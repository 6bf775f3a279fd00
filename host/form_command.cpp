// orvhost form PROGID: opens the form of a component and lets standard input
// drive it. It prints the form's description (one JSON line), then reads one
// JSON input line at a time ({"input":"text","control":"txtNome","value":"x"},
// "click", "tick", "choose", "tab", "focus", "tool", "toolChoose",
// "customize", "close", "describe", a field's "lookup" (form_input.h);
// "answer" while a message box is open) and prints the change feed, or the
// refusal, for each. It ends when the input
// ends or the form unloads. Exit status 1 when an input line was refused.
// A user component's entry class is started as the shell starts it, on the
// sub-item and keys given (component_start.h).
#include <functional>
#include <iostream>
#include <string>

#include "host/command.h"
#include "host/component_start.h"
#include "host/form_input.h"
#include "platform/com/vb.h"
#include "platform/forms/answer_source.h"
#include "platform/forms/form.h"
#include "platform/forms/form_input.h"
#include "platform/forms/form_session.h"

namespace orv::host {

namespace {

// While a component starts, before its form exists, a message box takes its
// answer from the input as the session's do; other input is refused.
void answerBeforeTheForm(const std::function<bool(std::string&)>& read, const std::function<void(const std::string&)>& write) {
    forms::answers().setResponder([read, write](const forms::Question& q) -> Variant {
        forms::Json announce = forms::Json::object();
        announce.set("messageBox", q.describe());
        write(announce.dump());
        for (std::string text; read(text);) {
            if (text.empty()) continue;
            try {
                forms::Input in = forms::Input::fromJson(forms::Json::parse(text));
                if (in.op == "answer") return forms::answerOf(in);
                throw ComError(vberr::InvalidCall, "a message box is open: only its answer is taken", "forms");
            } catch (const ComError& e) {
                forms::Json r = forms::Json::object();
                r.set("ok", false);
                r.set("number", static_cast<int64_t>(e.number()));
                r.set("error", e.description());
                write(r.dump());
            }
        }
        throw ComError(vberr::InvalidCall, "input terminato con il messaggio \"" + q.text + "\" ancora aperto", "forms");
    });
}

int runForm(std::span<const std::string> args) {
    const Command& self = *findCommand("form");
    if (args.empty()) return usageError(self, "a ProgID is needed");
    Variant object = createComponent(args[0]);
    auto form = query<forms::Form>(object.asUnknown());
    Variant libraries;
    if (!form) {
        if (!isUserComponent(object))
            throw ComError(vberr::TypeMismatch, args[0] + " is neither a form nor a user component", "orvhost");
        answerBeforeTheForm([](std::string& line) { return static_cast<bool>(std::getline(std::cin, line)); },
                            [](const std::string& line) { std::cout << line << "\n" << std::flush; });
        struct Quiet {
            ~Quiet() { forms::answers().setResponder({}); }
        } quiet;
        form = startUserComponent(object, args[0], args.size() > 1 ? args[1] : std::string(),
                                  args.size() > 2 ? args.subspan(2) : std::span<const std::string>(), libraries);
    } else if (args.size() != 1) {
        return usageError(self, "a form takes no sub-item or keys");
    }
    forms::FormSession session(form);
    FormInput input(session);
    auto read = [](std::string& line) { return static_cast<bool>(std::getline(std::cin, line)); };
    auto write = [](const std::string& line) { std::cout << line << "\n" << std::flush; };
    session.respondWith(read, write);
    struct Quiet {
        ~Quiet() { forms::answers().setResponder({}); }
    } quiet;
    form->Show();
    write(session.line(R"({"input":"describe"})"));
    for (std::string line; form->loaded() && read(line);) {
        if (line.empty()) continue;
        write(input.line(line));
    }
    return input.refusedAny() ? kExitFailed : kExitOk;
}

const bool added = addCommand({"form", "form PROGID [SUBITEM [KEY...]]",
                               "opens a component's form (a user component on KEY..., else on a new record), prints its "
                               "description and takes input lines from stdin",
                               &runForm});

}  // namespace
}  // namespace orv::host
