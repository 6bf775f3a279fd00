// The message service ORVMsgAppMTS.clsMsgAppMTS. TestoMessaggio answers the
// text SY_MESSAGGI holds for a message number (read from the company database,
// ORV_DATABASE or else ./company.db when that file exists) and otherwise the first non-empty default text the
// caller passed, in any of the four text positions; with no database, or one
// that cannot be read, the defaults stand. Showing a message asks the answer
// source, which a host or a test replaces; without one, a message with the OK
// button alone and an error icon (critical, exclamation) is a box of the
// forms' answer source that waits for its OK, any other with OK alone becomes
// a notice (shown by the front end, never waited for), and any other is taken
// as OK. A message shown is titled with the caption of the window on top.
// ORVMsgMTS.clsMsgMTS, the simple message display, is the same service under
// its own ProgID.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "platform/com/dispatch.h"
#include "suite/interfaces/message_service.h"

namespace orv {

// The message service and the suite's simple message display are one
// implementation under two identities: Kind 0 is ORVMsgAppMTS.clsMsgAppMTS,
// Kind 1 ORVMsgMTS.clsMsgMTS.
template <int Kind>
class MessageService final : public DispatchObject<MessageService<Kind>, IclsMsgAppMTS, IMessageAnswers> {
public:
    static const ClassInfo& classInfo();

    Variant TestoMessaggio(int32_t& numero, const std::string& testo1, const std::string& testo2,
                           const std::string& testo3, const std::string& testo4) override;
    int32_t VisualizzaMessaggio(int32_t numero, const std::string& testo, int32_t pulsanti) override;
    void setAnswerSource(AnswerSource source) override;
};

using clsMsgAppMTS = MessageService<0>;
using clsMsgMTS = MessageService<1>;
extern template class MessageService<0>;
extern template class MessageService<1>;

}  // namespace orv
