// The entry an error trap of a component appends for the failure it handles,
// written the same way by every trap: the error's number and source, an empty
// field, the trap's own last two values, and as text the message catalogue's
// text of the number for numbers above 0x80040000 (compared signed, so every
// positive number too), asked of the message service with the error's
// description, which stands when the service answers nothing or fails. For a
// number whose catalogue text only names the kind of failure, the
// description follows it. An engine's refusal then shows its first line: the
// list that takes the entry hands the rest to the trace.
#pragma once

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <string>

#include "platform/com/com_error.h"
#include "platform/com/vb.h"
#include "suite/interfaces/message_service.h"
#include "suite/interfaces/utility_service.h"

namespace orv {

// The numbers whose catalogue text is followed by the error's own text, which
// names the cause: a queued run that cannot be run (its options or system
// information cannot be read, its job is gone).
inline constexpr int32_t kOwnTextFollows[] = {static_cast<int32_t>(0x80041F40)};

// The text of the entry of `e`.
inline std::string errorEntryText(IclsMsgAppMTS& msg, const ComError& e) {
    const std::string& own = e.description();
    if (e.number() <= static_cast<int32_t>(0x80040000)) return own;
    std::string text = own;
    try {
        int32_t numero = e.number();
        text = vb::CStr(msg.TestoMessaggio(numero, "", "", own, ""));
    } catch (const ComError&) {  // the failure's own text stands
        return own;
    }
    const bool follows =
        std::find(std::begin(kOwnTextFollows), std::end(kOwnTextFollows), e.number()) != std::end(kOwnTextFollows);
    if (follows && !own.empty() && text.find(own) == std::string::npos) text += ": " + own;
    return text;
}

// Appends the entry of `e` to `errori`, with the trap's `riga` and `valore`
// as the entry's last two values.
inline void appendErrorEntry(IclsUtilitaAppMTS& util, IclsMsgAppMTS& msg, Variant& errori, const ComError& e,
                             const Variant& riga, const Variant& valore) {
    util.AggiungiErrore(errori, e.number(), errorEntryText(msg, e), e.source(), "", riga, valore);
}

}  // namespace orv
