// Declarations for a header that names a field type's descriptor (an explicit DescribeType specialisation
// defined in its .cpp file) without including the registry.
#pragma once

namespace engine {

struct TypeDescriptor;

template <class T>
const TypeDescriptor& DescribeType();

}  // namespace engine
