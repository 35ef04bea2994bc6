# The pose solver: the rigid pose of an object from four or more pairs of object points and
# normalised image points of one camera.  A start pose from the direct linear transform, then
# Levenberg-Marquardt over three Euler angles and the translation.


class MonoPose(object):
    def __init__(self, p, q, pCoplanar=False):
        p = _np.array(p, dtype=float)
        q = _np.array(q, dtype=float)
        _finite(p, q)
        if p.ndim != 2 or q.ndim != 2 or q.shape[1] != 2 or p.shape[1] not in (2, 3):
            raise ValueError("Object points need two or three coordinates and image points two")
        if p.shape[0] != q.shape[0]:
            raise ValueError("Object and image point counts differ")
        self.q = q
        self.plane = False
        if pCoplanar and p.shape[1] == 3:
            n, d = fitPlane(p)
            self.tPln = d * n
            self.objPln = unitaryM13(n).T
            p = ((p + self.tPln) @ self.objPln)[:, :2]
            self.plane = True
        self.p = p
        self.OK = 0
        self.msg = ""
        # A singular linear system raises to the caller; a poor start matrix is OK 0.
        A, e, r = DLT(p, q)
        bad = not _np.all(_np.isfinite(A)) or _np.linalg.cond(A) >= 1000000
        if bad:
            self.msg = "Ill conditioned DLT. Colinear object points maybe?"
            return
        if A.shape[0] == 4:
            U, S, V = _np.linalg.svd(A[0:3, :])
            self.M = U @ V
            self.t = A[3] / S
            self.p3 = p
        else:
            A = A * (2.0 / (_np.linalg.norm(A[0]) + _np.linalg.norm(A[1])))
            self.M = unitaryM23(A[0], A[1], True)
            self.t = A[2].copy()
            self.p3 = _np.hstack([p, _np.zeros((p.shape[0], 1))])
        self.OK = 1
        self.msg = "Pose estimated"

    def _residuals(self, x, pr):
        c = pr @ fastRot(x[0:3]) + x[3:6]
        return (proj(c) - self.q).flatten()

    def _jacobian(self, x, pr):
        a = x[0:3]
        c = pr @ fastRot(a) + x[3:6]
        d = dPdp(c)
        J = _np.zeros((6, 2 * pr.shape[0]))
        for k, dr in enumerate((dRot0, dRot1, dRot2)):
            J[k] = _np.einsum('ni,nij->nj', dr(pr, a), d).flatten()
        for k in range(3):
            J[3 + k] = d[:, k, :].flatten()
        return J

    def optimize(self):
        pr = self.p3 @ self.M
        x0 = _np.concatenate([_np.zeros(3), self.t])
        x, cov, info, mesg, ier = _opt.leastsq(self._residuals, x0, args=(pr,), Dfun=self._jacobian,
                                               col_deriv=1, full_output=1, factor=1)
        if ier in (1, 2, 3, 4):
            self.OK = 1
            self.msg = mesg
            self.M = self.M @ fastRot(x[0:3])
            self.t = x[3:6]
            self.rms = rms(self._residuals(x, pr).reshape(-1, 2))
            if self.plane:
                self.M = self.objPln @ self.M
                self.t = self.tPln @ self.M + self.t
        else:
            self.OK = 0
            self.msg = "Ill conditioned DLT. Colinear object points maybe?"

    def tuple_OK(self):
        return (int(self.OK),)

    def tuple_t(self):
        return tuple(float(v) for v in self.t)

    def tuple_M(self):
        return tuple(float(v) for v in _np.asarray(self.M).flatten())

    def tuple_rms(self):
        return (float(self.rms),)

    def tuple_msg(self):
        return (str(self.msg),)


def createMonoPose():
    class interface(object):
        def TessarinMonoPose(self, p, q, pCoplanar=False):
            pose = MonoPose(p, q, pCoplanar)
            if pose.OK:
                pose.optimize()
            return pose
    return interface()
