// Precompiled for the tests without Qt.
#pragma once
#include "pch_std.h"
#include <gtest/gtest.h>
#include "core/model/competition.h"
#include "core/scoring/competition_results.h"
