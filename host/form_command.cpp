// orvhost form PROGID: opens the form of a component and lets standard input
// drive it. It prints the form's description (one JSON line), then reads one
// JSON input line at a time ({"input":"text","control":"txtNome","value":"x"},
// "click", "tick", "choose", "tab", "focus", "tool", "toolChoose",
// "customize", "close", "describe", a field's "lookup" (form_input.h);
// "answer" while a message box is open) and prints the change feed, or the
// refusal, for each. A program the form starts is a window of its own above
// it: its opening, its closing and the changes of the windows below follow
// the line's answer, and a line goes to the window its "form" names, else to
// the top one (form_windows.h). It ends when the input ends or the form
// unloads. Exit status 0 when the window was closed (a "close" line, or the
// window closing itself), whatever lines were refused before it: each refusal
// was answered on its own line; and 0 when the input ended with no line
// refused. 1 when the input ended with the window still open after a refused
// line (a message box left unanswered is one).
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
#include "platform/forms/form_windows.h"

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

int runForm(const Arguments& args) {
    const Command& self = *findCommand("form");
    if (args.empty()) return usageError(self, "a ProgID is needed");
    Variant object = createComponent(args[0]);
    auto form = query<forms::Form>(object.asUnknown());
    Variant libraries;
    if (!form) {
        if (!isUserComponent(object)) return usageError(self, args[0] + " is neither a form nor a user component");
        if (isPrintEntry(object) && args.size() > 2)
            return usageError(self, args[0] + " is a print/processing entry: it takes a sub-item, no keys");
        answerBeforeTheForm([](std::string& line) { return static_cast<bool>(std::getline(std::cin, line)); },
                            [](const std::string& line) { std::cout << line << "\n" << std::flush; });
        struct Quiet {
            ~Quiet() { forms::answers().setResponder({}); }
        } quiet;
        form = startUserComponent(object, args[0], args.size() > 1 ? args[1] : std::string(),
                                  args.size() > 2 ? args.operands().subspan(2) : std::span<const std::string>(), libraries);
    } else if (args.size() != 1) {
        return usageError(self, "a form takes no sub-item or keys");
    }
    forms::FormWindows windows(form);
    auto read = [](std::string& line) { return static_cast<bool>(std::getline(std::cin, line)); };
    auto write = [](const std::string& line) { std::cout << line << "\n" << std::flush; };
    windows.root().respondWith(read, write);
    struct Quiet {
        ~Quiet() { forms::answers().setResponder({}); }
    } quiet;
    windows.begin();
    form->Show();
    write(windows.root().line(R"({"input":"describe"})"));
    for (const forms::Json& l : windows.follow(form->name())) write(l.dump());
    bool refused = false;
    for (std::string line; form->loaded() && read(line);) {
        if (line.empty()) continue;
        windows.begin();
        forms::FormWindows::Routed to;
        try {
            to = windows.route(line);
        } catch (const ComError& e) {
            refused = true;
            forms::Json r = forms::Json::object();
            r.set("ok", false);
            r.set("number", static_cast<int64_t>(e.number()));
            r.set("error", e.description());
            write(r.dump());
            continue;
        }
        FormInput input(*to.session);
        write(input.line(to.text));
        refused = refused || input.refusedAny();
        if (!form->loaded()) break;
        for (const forms::Json& l : windows.follow(to.id)) write(l.dump());
    }
    return refused && form->loaded() ? kExitFailed : kExitOk;
}

const bool formAdded = addCommand({"form", "form PROGID [SUBITEM [KEY...]]",
                               "opens a component's form (a user component on KEY..., else on a new record), prints its "
                               "description and takes input lines from stdin",
                               &runForm, [] {
                                   return detailLine("PROGID", "a form's class, or a user component's entry class "
                                                               "(ORVURIva.clsUrIva, ORVURUtilitaAzi.clsUrUtilitaAzi, "
                                                               "ORVURGenGiroIva.clsUrGenGiroIva, ORVURTfRedditi.clsUrTfRedditi)") +
                                          detailLine("SUBITEM", "a user component's menu sub-item (SY_SUBVOCE); without it "
                                                                "the sub-item that opens that component") +
                                          detailLine("KEY", "the key values of the record a maintenance opens on; "
                                                            "without them a new record") +
                                          detailLine("stdin", "one JSON input line at a time, each answered by one line "
                                                              "({\"input\":\"describe\"}; the inputs are listed in docs/orvhost.md)") +
                                          detailLine("exit status", "0 the window was closed (a {\"input\":\"close\"} line, or "
                                                                    "the window closing itself), refused lines before it "
                                                                    "notwithstanding, or the input ended with no line refused; "
                                                                    "1 the input ended with the window open after a refused line "
                                                                    "or with a message box unanswered; 2 wrong use");
                               }});

}  // namespace
}  // namespace orv::host
