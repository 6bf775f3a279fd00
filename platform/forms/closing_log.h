// The closing calls (Termina, Chiusura, ...) that the headless controls and
// stand-ins record in one process-wide list, in the order they came, each as
// "<object>.<call>", so that a test can read the order in which a window took
// its parts down. The list only grows; a reader clears it first.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace orv::forms {

std::vector<std::string>& closingCalls();
void recordClosing(std::string_view object, std::string_view call);

}  // namespace orv::forms
