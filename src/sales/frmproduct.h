#pragma once

#include "masters/masterlist.h"

namespace ravlo {

// The product list: a master list whose command buttons sit in a footer under
// the list rather than in a column beside it.
class frmProduct : public MasterList {
    Q_OBJECT
public:
    explicit frmProduct(QWidget *parent = nullptr);

protected:
    void layoutControls() override;
};

} // namespace ravlo
