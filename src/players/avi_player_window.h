#pragma once

#include "forms/form.h"

namespace players {

class AviPlayerWindow : public forms::Form {
    Q_OBJECT
public:
    static constexpr const char* kName = "frmAvi";
    AviPlayerWindow();
};

} // namespace players
