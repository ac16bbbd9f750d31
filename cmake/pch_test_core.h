// Precompiled for the tests on Qt Core.
#pragma once
#include "pch_core.h"
#include <QtCore/QTemporaryDir>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <gtest/gtest.h>
#include "core/model/competition.h"
