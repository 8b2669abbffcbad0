#pragma once

#include "forms/form.h"

namespace players {

class WavePlayerWindow : public forms::Form {
    Q_OBJECT
public:
    static constexpr const char* kName = "frmKavnor";
    WavePlayerWindow();
};

} // namespace players
