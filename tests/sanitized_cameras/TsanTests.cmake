if(test_sanitized_cameras_TESTS)
  set_tests_properties(${test_sanitized_cameras_TESTS} PROPERTIES
    ENVIRONMENT "TSAN_OPTIONS=second_deadlock_stack=1;ZYL_CHECK_MAIN_THREAD=1")
endif()
