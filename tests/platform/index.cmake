# The embedded file index.
foreach(suite query crawl live content)
  if(EXISTS ${CMAKE_CURRENT_LIST_DIR}/index_${suite}_test.cpp)
    brindlequay_test(index_${suite}_test SOURCES index_${suite}_test.cpp IndexFixture.h LIBS bq_index)
  endif()
endforeach()
