// The message service's interfaces, as callers hold them: the text of a
// message number and its display, and the answer source a host or a test
// puts in place of the user.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "platform/com/dispatch.h"

namespace orv {

struct IclsMsgAppMTS : IDispatch {
    static constexpr Guid iid = guid("{CD251FD0-ACF0-4024-9832-B6B4C28900EE}");
    using Base = IDispatch;

    // The text of message `numero`; `testo1`..`testo4` are default texts.
    virtual Variant TestoMessaggio(int32_t& numero, const std::string& testo1, const std::string& testo2,
                                   const std::string& testo3, const std::string& testo4) = 0;
    // Shows the text of message `numero` (defaults as above) and returns the
    // answer of the answer source: a VB message-box result (1 OK, 6 Yes, 7 No, ...);
    // without an answer source, 1 (OK), the text of an OK-only message as a notice.
    virtual int32_t VisualizzaMessaggio(int32_t numero, const std::string& testo, int32_t pulsanti) = 0;

protected:
    ~IclsMsgAppMTS() = default;
};

// Who answers a shown message: the text and the VB button style in, the
// message-box result out. The default answers OK (1).
using AnswerSource = std::function<int32_t(const std::string& text, int32_t buttons)>;

// Reached by query on the message service: replaces the answer source of the
// process (a host's prompt, a test's script); an empty function restores the default.
struct IMessageAnswers : IUnknown {
    static constexpr Guid iid = guid("{2267AE04-230A-4EC2-9B9E-23319E341C6B}");
    virtual void setAnswerSource(AnswerSource source) = 0;

protected:
    ~IMessageAnswers() = default;
};

}  // namespace orv
