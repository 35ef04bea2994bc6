# Shared part of the pose solver and the camera calibration program: the error class,
# Euler rotations and their derivatives, the projection derivative, the direct linear
# transform and the orthonormal-matrix helpers.  Points are row vectors; a pose (M, t) maps
# an object point p to the camera point p.M + t, seen at (x/z, y/z).
import numpy as _np
import scipy.optimize as _opt


class CamCalError(Exception):
    pass


def _finite(*arrays):
    for a in arrays:
        if not _np.all(_np.isfinite(_np.asarray(a, dtype=float))):
            raise ValueError("Input values must be finite numbers (no NaN or infinity)")


def fastRot(a):
    """p.fastRot(a) turns p about x by a[0], then about y by a[1], then about z by a[2]."""
    a = _np.asarray(a, dtype=float)
    if _np.any(a > _np.pi / 2):
        raise CamCalError("This function is for small euler angles (<pi/2) only.")
    c1, c2, c3 = _np.cos(a)
    s1, s2, s3 = _np.sin(a)
    return _np.array([[c2 * c3, c2 * s3, -s2],
                      [s1 * s2 * c3 - c1 * s3, c1 * c3 + s1 * s2 * s3, s1 * c2],
                      [c1 * s2 * c3 + s1 * s3, c1 * s2 * s3 - s1 * c3, c1 * c2]])


def _axisRots(a):
    c1, c2, c3 = _np.cos(a)
    s1, s2, s3 = _np.sin(a)
    rx = _np.array([[1, 0, 0], [0, c1, s1], [0, -s1, c1]])
    ry = _np.array([[c2, 0, -s2], [0, 1, 0], [s2, 0, c2]])
    rz = _np.array([[c3, s3, 0], [-s3, c3, 0], [0, 0, 1]])
    drx = _np.array([[0, 0, 0], [0, -s1, c1], [0, -c1, -s1]])
    dry = _np.array([[-s2, 0, -c2], [0, 0, 0], [c2, 0, -s2]])
    drz = _np.array([[-s3, c3, 0], [-c3, -s3, 0], [0, 0, 0]])
    return rx, ry, rz, drx, dry, drz


def dRot0(p, a):
    rx, ry, rz, drx, dry, drz = _axisRots(_np.asarray(a, dtype=float))
    return _np.asarray(p) @ drx @ ry @ rz


def dRot1(p, a):
    rx, ry, rz, drx, dry, drz = _axisRots(_np.asarray(a, dtype=float))
    return _np.asarray(p) @ rx @ dry @ rz


def dRot2(p, a):
    rx, ry, rz, drx, dry, drz = _axisRots(_np.asarray(a, dtype=float))
    return _np.asarray(p) @ rx @ ry @ drz


def proj(c):
    c = _np.asarray(c, dtype=float)
    return c[:, :2] / c[:, 2:3]


def dPdp(c):
    """Per point the 3 x 2 derivative of (x/z, y/z) by x, y and z."""
    c = _np.asarray(c, dtype=float)
    n = c.shape[0]
    iz = 1.0 / c[:, 2]
    d = _np.zeros((n, 3, 2))
    d[:, 0, 0] = iz
    d[:, 1, 1] = iz
    d[:, 2, 0] = -c[:, 0] * iz * iz
    d[:, 2, 1] = -c[:, 1] * iz * iz
    return d


def rms(e):
    e = _np.asarray(e, dtype=float)
    return float(_np.sqrt(_np.mean(_np.sum(e * e, axis=-1))))


def fitPlane(p):
    p = _np.asarray(p, dtype=float)
    m = p.mean(axis=0)
    c = p - m
    w, v = _np.linalg.eigh(c.T @ c)
    n = v[:, 0]
    return n, -float(m @ n)


def _unit(v):
    v = _np.asarray(v, dtype=float)
    return v / _np.linalg.norm(v)


def unitaryM13(n):
    z = _unit(n)
    order = _np.argsort(-_np.abs(z))
    j, i = order[0], order[1]
    x = _np.zeros(3)
    x[i] = z[j]
    x[j] = -z[i]
    x = _unit(x)
    y = _np.cross(z, x)
    return _np.array([x, y, z])


def unitaryM23(u, v, flipZ):
    z = _unit(_np.cross(u, v))
    w = _unit(_np.asarray(u) + _np.asarray(v))
    n = _np.cross(z, w)
    y = _unit(w + n)
    x = _unit(w - n)
    return _np.array([x, y, -z if flipZ else z])


def unitaryM33(M):
    U, S, V = _np.linalg.svd(M)
    return U @ V


def DLT(p, q):
    """(p, 1).A ~ (u, v, 1) for k = 2 or 3 object coordinates: A, residuals and their rms."""
    p = _np.asarray(p, dtype=float)
    q = _np.asarray(q, dtype=float)
    n, k = p.shape
    u = q[:, 0:1]
    v = q[:, 1:2]
    P = _np.hstack([p, _np.ones((n, 1))])
    Z = _np.zeros_like(P)
    if k == 3:
        B = _np.vstack([_np.hstack([P, Z, -u]), _np.hstack([Z, P, -v])])
        C = -_np.vstack([p * u, p * v])
    else:
        B = _np.vstack([_np.hstack([P, Z]), _np.hstack([Z, P])])
        C = -_np.vstack([P * u, P * v])
    try:
        DD = -_np.linalg.solve(B.T @ B, B.T @ C)
        D = C.T @ C + C.T @ B @ DD
        w, V = _np.linalg.eigh(D)
    except _np.linalg.LinAlgError:
        raise CamCalError("Ill conditioned DLT. Colinear object points maybe?")
    c = V[:, 0]
    b = DD @ c
    A = _np.zeros((k + 1, 3))
    A[:, 0] = b[0:k + 1]
    A[:, 1] = b[k + 1:2 * k + 2]
    if k == 3:
        A[0:3, 2] = c
        A[3, 2] = b[8]
    else:
        A[:, 2] = c
    if P[0] @ A[:, 2] < 0:
        A = -A
    h = P @ A
    e = h[:, :2] / h[:, 2:3] - q
    return A, e, rms(e)
