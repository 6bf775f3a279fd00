// orvhost form PROGID: opens the form of a component and lets standard input
// drive it. It prints the form's description (one JSON line), then reads one
// JSON input line at a time ({"input":"text","control":"txtNome","value":"x"},
// "click", "tick", "choose", "tab", "focus", "tool", "toolChoose",
// "customize", "close", "describe"; "answer" while a message box is open) and
// prints the change feed, or the refusal, for each. It ends when the input
// ends or the form unloads. Exit status 1 when an input line was refused.
#include <iostream>
#include <string>

#include "host/command.h"
#include "platform/forms/answer_source.h"
#include "platform/forms/form.h"
#include "platform/forms/form_session.h"

namespace orv::host {

namespace {

int runForm(std::span<const std::string> args) {
    const Command& self = *findCommand("form");
    if (args.size() != 1) return usageError(self, "one ProgID is needed");
    Variant object = createComponent(args[0]);
    auto form = query<forms::Form>(object.asUnknown());
    if (!form) throw ComError(vberr::TypeMismatch, args[0] + " is not a form", "orvhost");
    forms::FormSession session(form);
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
        write(session.line(line));
    }
    return session.refusedAny() ? kExitFailed : kExitOk;
}

const bool added = addCommand({"form", "form PROGID",
                               "opens a component's form, prints its description and takes input lines from stdin",
                               &runForm});

}  // namespace
}  // namespace orv::host
