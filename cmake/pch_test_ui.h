// Precompiled for the tests of screens and widgets: Qt, GoogleTest and the headers nearly all of
// them reach.
#pragma once
#include "pch_test_widgets.h"
#include "core/model/competition.h"
#include "ui/app/app_services.h"
#include "ui/widgets/theme.h"
