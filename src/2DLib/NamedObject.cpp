/*
 * Answers a fixed class name, whatever name the constructor was given.
 */
#include "NamedObject.h"

CNamedObject::CNamedObject(const char* /*className*/) {}

CString CNamedObject::GetClassName() const {
    return CString("CNamedObject");
}
