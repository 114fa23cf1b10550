// Precompiled for every target of the app and its tests.
#pragma once

#include <QtCore>
#include <QtGui>
#include <QtWidgets>

#include <coroutine>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>
