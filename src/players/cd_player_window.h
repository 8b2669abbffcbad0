#pragma once

#include "forms/form.h"

namespace players {

class CdPlayerWindow : public forms::Form {
    Q_OBJECT
public:
    static constexpr const char* kName = "frmCD";
    CdPlayerWindow();
};

} // namespace players
