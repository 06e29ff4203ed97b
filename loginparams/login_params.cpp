/*
 * Reset walks the field table: text fields are cleared, numeric fields take their table default,
 * and DataValid turns false.
 */
#include "loginparams/login_params.h"

#include "loginparams/login_params_fields.h"

namespace vostrel {

void VostrelLoginParams::Reset() {
  DataValid = false;
  for (const LoginParamsField& field : LoginParamsFields()) {
    if (field.kind == FieldKind::kText) {
      (this->*field.text).clear();
    } else {
      field.set_number(*this, field.default_number);
    }
  }
}

}  // namespace vostrel
