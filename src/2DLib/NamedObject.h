#pragma once
// The root of every class of the 2D library: it only answers its class name.
#include "CString.h"

class CNamedObject {
public:
    // The name is not stored: each class answers its own constant from GetClassName.
    explicit CNamedObject(const char* className = "CNamedObject");
    virtual ~CNamedObject() = default;

    CNamedObject(const CNamedObject&) = default;
    CNamedObject& operator=(const CNamedObject&) = default;

    // A new string holding the class name.
    virtual CString GetClassName() const;
};
