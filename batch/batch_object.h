// What every batch class stands on: the object context it holds (a default
// one from construction, COM+'s during an activation, none after it), the
// objects it creates through that context, its votes, and the error entry of
// the failure convention (the message catalogue's text for numbers above
// 0x80040000, compared signed; flags -1, row 0).
#pragma once

#include <string>
#include <string_view>

#include "platform/com/com_error.h"
#include "platform/com/vb.h"
#include "platform/complus/object_context.h"
#include "suite/interfaces/message_service.h"
#include "suite/interfaces/utility_service.h"

namespace orv::batch {

class BatchObject {
public:
    BatchObject();

    // ObjectControl.
    void activate();
    void deactivate() { context_ = {}; }
    bool activated() const noexcept { return activated_; }

    // A new object by ProgID through the context held (a plain creation when none is held).
    Variant createInstance(std::string_view progId);
    template <class I>
    Ref<I> create(std::string_view progId) {
        Ref<I> r = createInstance(progId).asObject<I>();
        if (!r) throw vbError(vberr::ObjectVariableNotSet, std::string(progId), std::string(progId));
        return r;
    }
    void voteComplete();
    void voteAbort();

private:
    Ref<complus::ObjectContext> context_;
    bool activated_ = false;
};

// The failure convention's entry of `e` in `errori` (appendErrorEntry, flag -1, row 0).
void appendError(IclsUtilitaAppMTS& util, IclsMsgAppMTS& msg, Variant& errori, const ComError& e);

// The text of a plain value: "" for a blank value and for an object.
inline std::string plainText(const Variant& v) { return v.isObject() ? std::string() : vb::textOf(v); }

}  // namespace orv::batch
