/*
 * Builds the two base answers that commands start from: result 0 with an empty description, or a
 * given error code with its text.
 */
#include "emulators/vt_inecrman/Json.h"

namespace orkal::driversim {

Answer OkAnswer() {
    Answer a;
    a["result"] = 0;
    a["description"] = "";
    return a;
}

Answer ErrorAnswer(int result, const std::string& description) {
    Answer a;
    a["result"] = result;
    a["description"] = description;
    return a;
}

} // namespace orkal::driversim
