#pragma once
// Whether the tests run under Wine rather than on the system they were built for. Wine keeps some figures
// only as far as its server sampled them: a finished process's processor time can read as none.

namespace vostrel {

bool RunsUnderWine();

}  // namespace vostrel
