// User profiles: named applications holding named keys with binary values,
// kept in one file per profile.
//
// A profile is an INI file written through QSettings; each value is stored as
// a byte array under "<application>/<key>". The file is opened (or created)
// by PrfOpenProfile and written through at every PrfWriteProfileData, so a
// crash loses nothing that a call reported as written.
#pragma once

#include <string>

#include "platform/handles.h"

// The user's configuration folder of the programs built on this layer:
// $XDG_CONFIG_HOME/praxolin when that is an absolute path, else
// $HOME/.config/praxolin; empty when neither names a place.
std::string configFolder();

// Opens the profile kept in `fileName`, creating an empty file when there is
// none. A name with a folder in it is taken as it is. A bare name
// ("saver.ini") names the file in the current folder when one is there, so a
// working folder may keep its own; otherwise the file in the user's
// configuration folder (see configFolder), which is created, private, when
// missing, so that a program started from a menu never writes into whatever
// folder it was started in. Returns
// NULLHANDLE when the name is a folder or the file cannot be both read and
// written by this process; a file whose content is damaged opens and reads as
// if it held no keys. `hab` is not looked at.
HINI PrfOpenProfile(HAB hab, const char* fileName);

// Copies the value of `key` in `app` into `buffer`, at most *inOutSize bytes,
// and sets *inOutSize to the number copied. Returns FALSE, leaving the buffer
// and *inOutSize untouched, when the profile, the application or the key is
// unknown.
BOOL PrfQueryProfileData(HINI hini, const char* app, const char* key, void* buffer, ULONG* inOutSize);

// Stores `size` bytes from `data` as the value of `key` in `app` and writes
// the file. Returns FALSE when the handle is unknown, a name is empty or
// holds a slash or backslash (which the file format reserves), or the file
// could not be written.
BOOL PrfWriteProfileData(HINI hini, const char* app, const char* key, const void* data, ULONG size);

// Writes anything still pending and forgets the handle.
BOOL PrfCloseProfile(HINI hini);
