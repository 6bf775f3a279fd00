// What tells one print/processing component from another: its names, the
// ProgIDs of its job (frame, correlation, multi-company object), whether it
// runs for several companies, whether its runs only read, whether a run also
// shows the hourglass through the suite's mouse-pointer object, and its version.
// Everything else is the template's, once (printjob_form.h).
#pragma once

#include <string_view>

#include "platform/com/guid.h"

namespace orv::printjob {

struct PrintJobDescriptor {
    std::string_view formName;       // "frmUrTfRedditi"
    std::string_view component;      // "ORVURTfRedditi.clsUrTfRedditi", the entry class's ProgID
    std::string_view classeElabora;  // the job frame
    std::string_view classeCorrelazione;
    std::string_view classeMultiAzi;
    bool multiAzi = false;
    bool solaLettura = false;
    bool puntatoreMouse = false;  // ORVClientApp.clsPuntatoreMouse shows the hourglass while the job runs
    std::string_view versione = "1.0.0";  // "major.minor.revision"
};

}  // namespace orv::printjob
