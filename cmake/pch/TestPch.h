// Precompiled for the test programs: the Widgets set, GoogleTest and GoogleMock.
#pragma once

#include "WidgetsPch.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
