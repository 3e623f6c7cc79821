#pragma once
// Everything of the Windows and MFC layer the game's code includes.
#include "WinTypes.h"
#include "Path.h"
#include "Rand.h"

// System: files and folders, ini files, clocks, threads, dynamic loading, registry reads.
#include "File.h"
#include "Library.h"
#include "Profile.h"
#include "Registry.h"
#include "Thread.h"
#include "Time.h"

// User interface and MFC classes: strings, lists, message boxes.
#include "CString.h"
#include "Collections.h"
#include "MessageBox.h"
#include "Shell.h"
