// What the test programs include most, compiled once for all of them by the sanitizer pass
// (QRX_TEST_PCH). Only outside headers: a test file must still name the project's
// headers it uses, and the plain pass compiles each test file without this.
#include <QtWidgets/QtWidgets>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>
