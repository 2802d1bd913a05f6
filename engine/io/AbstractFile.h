/*
 * Joins the reader and writer interfaces and stores the name that GetName returns, while derived
 * classes such as File supply the transfer and move position_.
 */
#pragma once

#include "engine/io/Deserializer.h"
#include "engine/io/Serializer.h"

namespace Urho3D
{

/// A stream that can be both read and written.
class AbstractFile : public Deserializer, public Serializer
{
public:
    AbstractFile() = default;
    explicit AbstractFile(unsigned size) : Deserializer(size) {}
    ~AbstractFile() override = default;

    virtual void SetName(const String& name) { name_ = name; }
    const String& GetName() const override { return name_; }

protected:
    String name_;
};

}
