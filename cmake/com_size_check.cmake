# Fails the build when the .COM image at IMAGE is larger than LIMIT bytes: run as
#   cmake -DIMAGE=path -DLIMIT=bytes -P com_size_check.cmake
file(SIZE "${IMAGE}" size)
if(size GREATER LIMIT)
  message(FATAL_ERROR "${IMAGE} is ${size} bytes, more than the ${LIMIT} allowed")
endif()
